#pragma once

#include <QString>

namespace tarvonel {

namespace platform {
class Os;
}

// What ExecuteFile gives back, in the shell's convention: above 32 is success.
inline constexpr int executeStarted = 33;
inline constexpr int executeFailed = 0; // the system would not start it for another reason
inline constexpr int executeNotFound = 2;
inline constexpr int executeAccessDenied = 5;
inline constexpr int executeNoProgram = 31; // no program of the desktop takes the file

inline bool executeSucceeded(int result) { return result > 32; }

// Opens a file the way the desktop does: an executable file is started directly, detached and
// without a shell (`parameters` split into arguments, `folder` its working folder, ours when
// empty); any other existing file or folder goes to the desktop's opener, whose answer is the
// result (waited for a short while, the window painting meanwhile: Os::openWithDesktop). The
// texts are passed whole, whatever their length. A missing file gives executeNotFound.
int ExecuteFile(platform::Os& os, const QString& fileName, const QString& parameters, const QString& folder);

} // namespace tarvonel
