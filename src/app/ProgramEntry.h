#pragma once

namespace tarvonel {

// The program: --help and --version answered at once; otherwise one copy per user session, the
// main window hidden in the tray, the event loop.
int runProgram(int argc, char** argv);

} // namespace tarvonel
