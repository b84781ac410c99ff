#pragma once

#include <QString>

#include <optional>

namespace tarvonel::platform::linux_detail {

// What the process walk reports for the process whose /proc/PID directory is open as `dir`:
// - the executable's full path, without the kernel's deleted mark when the file was removed or
//   replaced while running;
// - for a program run from a memory file, which has no path, that file's name ("memfd:NAME");
// - for a program started through its "#!" line, the script's path from the command line;
// - where the executable is not ours to see (another user's process, a kernel thread), the bare
//   name: the untruncated one from the command line when it matches `comm`, else `comm`.
// `comm` is the process's name from its "stat" file. Nothing when the process has gone. Ending a
// process checks its identity with this same function.
std::optional<QString> exeFileAt(int dir, const QByteArray& comm);

} // namespace tarvonel::platform::linux_detail
