#pragma once

namespace tarvonel {

class TProcessForm;

// The program: --help and --version answered at once; otherwise one copy per user session, the
// main window hidden in the tray, the event loop.
int runProgram(int argc, char** argv);

// Without any notification area at start, the window is shown the way every restore shows it.
void startWithoutTray(TProcessForm& form);

} // namespace tarvonel
