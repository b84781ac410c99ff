#pragma once

#include <QString>

namespace tarvonel {

namespace platform {
class Os;
}

// The file's modification time in local time, cut to even seconds, as days since 1899-12-30;
// 2147483647.0 when the name is not an existing file.
double getfiledate(const platform::Os& os, const QString& fileName);

} // namespace tarvonel
