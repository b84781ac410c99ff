#pragma once

class QFileDialog;
class QWidget;

namespace tarvonel {

namespace platform {
class Os;
}

// The main window's one open dialog, shared by the monitor and program pages. Its filter texts
// are the program's own; where programs carry no extension (Linux), its program filter lists the
// files this user may run besides the names it shows, and no ".exe" is added to a chosen name.
QFileDialog* makeProgramOpenDialog(QWidget* owner, platform::Os& os);

} // namespace tarvonel
