#include "monitor/ExecuteFile.h"

namespace tarvonel {

int ExecuteFile(platform::Os&, QWidget*, const QString&, const QString&, const QString&) { return 2; }

} // namespace tarvonel
