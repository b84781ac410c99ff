#pragma once

#include <QString>

#include "platform/Error.h"

namespace tarvonel::platform {

// Why a system call failed, in the program's language, for a message to the user.
QString errorReason(const OsError& error);
// The same for a file that was to be read.
QString readErrorReason(const OsError& error);

} // namespace tarvonel::platform
