#pragma once

#include <QString>

namespace tarvonel::platform::linux_detail {

// One argument of an Exec= line, quoted as the Desktop Entry rules ask, then escaped as a
// desktop-file string value.
QString desktopExecValue(const QString& executablePath);

} // namespace tarvonel::platform::linux_detail
