#pragma once

#include <QString>

class QWidget;

namespace tarvonel {

namespace platform {
class Os;
}

// Opens a file the way the desktop does: an executable file is started directly, anything
// else goes to the desktop's opener. The result follows the shell's convention: above 32 is
// success, 2 file not found, 5 access denied, 31 no program for the file.
int ExecuteFile(platform::Os& os, QWidget* owner, const QString& fileName, const QString& parameters,
                const QString& folder);

} // namespace tarvonel
