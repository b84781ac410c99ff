#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

#include "platform/linux/Fd.h"

namespace tarvonel::platform::linux_detail {

// A file to work on, named by its folder, held open, and its name in that folder: every later
// step is relative to the folder, so renaming the folder or a folder above it cannot move the
// work elsewhere half-way.
struct FolderEntry {
    Fd folder;       // opened for reading, so that it can be listed and synced
    QByteArray name; // one component, no "/"
};

// True for a symbolic link the program follows: one of this user's, or root's. Anyone who may
// write a folder can plant a link in it (the rule the kernel's protected-symlinks setting applies
// in sticky folders); only its own user, or root, says where the user meant to go.
bool mayFollowLink(const struct stat& link);

// Paths are reached one component at a time from "/" (or the current folder), each opened
// without following a link (O_PATH | O_NOFOLLOW); a link, at any component, is judged by the
// descriptor opened on it (its owner by fstat, its target by readlinkat of that descriptor) and
// followed only while mayFollowLink allows, so nobody can swap the link between the check and
// the use. Where the kernel has openat2, a path without any link is opened in one call
// (RESOLVE_NO_SYMLINKS); a kernel without it gets the walk alone.

// The entry `path` leads to: its folder opened, and the links on the way followed while
// mayFollowLink allows. Throws OsError: EACCES for a link not followed, ELOOP for too many,
// EISDIR for a path that names a folder by its form (".", "..", a trailing "/"), ENOENT for an
// empty one, or why a folder on the way cannot be opened. The entry itself need not exist.
FolderEntry openEntry(const QString& path);

// The folder `path` names, reached the same way, held as itself (O_PATH: fstat, and a start for
// the *at calls, "." opening it for reading). With `create`, missing
// folders on the way are made, only this user may enter them. Throws OsError as openEntry,
// ENOTDIR for a path that leads to something else.
Fd openFolder(const QString& path, bool create = false);

// The entry at `name` in `folder` opened as itself (O_PATH | O_NOFOLLOW, never followed), and its
// status; an invalid Fd when there is none (errno tells).
Fd openItself(int folder, const char* name, struct stat& status);

// True while openat2 is used: the kernel has it and it has not failed as missing.
bool pathsOpenInOneCall();

} // namespace tarvonel::platform::linux_detail
