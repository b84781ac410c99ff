/*
 * Resolves a path to an open folder and one name in it, following links at the last component by
 * hand so that each is checked first. openEntry splits the path, opens the folder and looks at the
 * entry itself; a link's text becomes the next path, and anything else ends the loop. Links among
 * the folders above are followed by the kernel, without mayFollowLink.
 */
#include "platform/linux/FolderEntry.h"

#include "platform/linux/ProcFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarvonel::platform::linux_detail {

namespace {

constexpr int kLinkLimit = 40; // as many as the kernel follows in one path

struct SplitPath {
    QByteArray folder;
    QByteArray name;
};

SplitPath split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

} // namespace

bool mayFollowLink(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

FolderEntry openEntry(const QString& path) {
    QByteArray current = nativePath(path);
    if (current.isEmpty())
        throwErrno("open", path, ENOENT);
    Fd base; // the folder a relative `current` starts from; none: the current folder
    for (int links = 0;; ++links) {
        SplitPath parts = split(current);
        if (parts.name.isEmpty() || parts.name == "." || parts.name == "..")
            throwErrno("write", path, EISDIR);
        // An absolute link target ignores the base, as openat does for any path starting with "/".
        Fd folder(::openat(base.valid() ? base.get() : AT_FDCWD, parts.folder.constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid())
            throwErrno("open the folder of", path);
        // A failed lookup also returns the entry, so that a caller can create a file not yet
        // there.
        struct stat entry {};
        if (::fstatat(folder.get(), parts.name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(entry.st_mode))
            return FolderEntry{std::move(folder), std::move(parts.name)};
        if (!mayFollowLink(entry))
            throwErrno("follow another user's link", path, EACCES);
        // Here `links` counts the links already followed: 40 pass and the 41st throws, which also
        // ends a circle of links.
        if (links == kLinkLimit)
            throwErrno("follow the links of", path, ELOOP);
        const std::optional<QByteArray> target = readLinkAt(folder.get(), parts.name.constData());
        if (!target || target->isEmpty())
            throwErrno("read the link", path, target ? ENOENT : errno);
        current = *target;
        base = std::move(folder); // a relative link starts from the folder that holds it
    }
}

} // namespace tarvonel::platform::linux_detail
