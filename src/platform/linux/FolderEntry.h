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

// The entry `path` leads to: its folder opened, and a symbolic link at its last component
// followed (and the links that one leads to) while mayFollowLink allows. Throws OsError: EACCES
// for a link not followed, ELOOP for too many, EISDIR for a path that names a folder by its form
// (".", "..", a trailing "/"), ENOENT for an empty one, or why the folder cannot be opened. The
// entry itself need not exist.
FolderEntry openEntry(const QString& path);

} // namespace tarvonel::platform::linux_detail
