#include "versioninfo/FileVersionCommand.h"

namespace tarvonel {

void openFileVersionWindow(QWidget*, const ProcessPage&) {}

} // namespace tarvonel
