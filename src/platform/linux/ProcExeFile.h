#pragma once

#include <QString>

#include <optional>

#include "platform/Os.h"

namespace tarvonel::platform::linux_detail {

struct ExeFile {
    QString path;
    // The file the path names, as the process runs it: only when asked for, and only for an
    // executable or a script the process holds (never for a bare name or a memory file).
    std::optional<FileIdentity> file;
};

// What the process walk reports for the process whose /proc/PID directory is open as `dir`:
// - the executable's full path, without the kernel's deleted mark when the file was removed or
//   replaced while running;
// - for a program run from a memory file, which has no path, that file's name ("memfd:NAME");
// - for a program started through its "#!" line, the script's path from the command line, once
//   that file is seen to begin with a "#!" line naming the running executable, and the process is
//   seen to hold it open or mapped (same device and inode) or it is a file of the process's own
//   user or root's; else the interpreter's own path. Its identity (`file`) only when held;
// - where the executable is not ours to see (another user's process, a kernel thread), the bare
//   name: the untruncated one from the command line when it matches `comm`, else `comm`.
// `comm` is the process's name from its "stat" file; a process that has ended (a zombie) is for
// the caller, who read that file, to leave out. Nothing when the process has gone. Ending a
// process checks its identity with this same function.
// `withFile` also gives the identity of the file the path names; the walk goes without.
std::optional<ExeFile> exeFileAt(int dir, const QByteArray& comm, bool withFile = false);

} // namespace tarvonel::platform::linux_detail
