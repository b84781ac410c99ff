#include "platform/linux/FolderEntry.h"

#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvonel::platform::linux_detail {

namespace {

constexpr int kLinkLimit = 40; // as many as the kernel follows in one path

std::atomic<bool> openat2Missing{false};

// The components of a path in order; "" and "." say nothing and are left out.
std::deque<QByteArray> componentsOf(const QByteArray& path) {
    std::deque<QByteArray> components;
    for (const QByteArray& part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            components.push_back(part);
    return components;
}

// A path that can only name a folder, whatever is there: ".", "..", a trailing "/".
bool namesFolderByForm(const QByteArray& path) {
    if (path.endsWith('/'))
        return true;
    const QByteArray last = path.mid(path.lastIndexOf('/') + 1);
    return last.isEmpty() || last == "." || last == "..";
}

Fd openStart(const QByteArray& path) {
    return Fd(::openat(AT_FDCWD, path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The target of the link open as `link`, read through that descriptor: the link checked is the
// link read, whatever has been renamed meanwhile.
QByteArray targetOf(int link, const struct stat& status, const QString& shownPath) {
    QByteArray target(status.st_size > 0 ? qsizetype(status.st_size) + 1 : 256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlinkat(link, "", target.data(), size_t(target.size()));
        if (length < 0)
            throwErrno("read the link", shownPath);
        if (length < target.size()) {
            target.truncate(length);
            break;
        }
        target.resize(target.size() * 2);
    }
    if (target.isEmpty())
        throwErrno("read the link", shownPath, ENOENT);
    return target;
}

// Where a walk stands: the folder reached so far, held open, and what is still to be walked.
class Walk {
public:
    Walk(const QByteArray& path, const QString& shownPath)
        : shown_(shownPath), current_(openStart(path)), pending_(componentsOf(path)) {
        if (!current_.valid())
            throwErrno("open the folder of", shown_);
    }

    std::deque<QByteArray>& pending() { return pending_; }
    Fd& current() { return current_; }

    // Tries the folders up to the last `keep` components in one call; nothing happens where
    // that cannot be (a link on the way, no openat2, with `create` a folder missing): the walk
    // then goes one component at a time. Any other failure is the walk's too, and thrown.
    void skipAheadWithoutLinks(std::size_t keep, bool create = false) {
        if (openat2Missing.load(std::memory_order_relaxed) || pending_.size() <= keep)
            return;
        QByteArray folders;
        for (std::size_t index = 0; index + keep < pending_.size(); ++index)
            folders += (index ? "/" : "") + pending_[index];
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, current_.get(), folders.constData(), &how, sizeof how);
        if (fd < 0) {
            // A kernel without it, or one that refuses its arguments (an older open_how).
            if (errno == ENOSYS || errno == E2BIG || errno == EINVAL || errno == EPERM)
                openat2Missing.store(true, std::memory_order_relaxed);
            else if (errno != ELOOP && !(create && errno == ENOENT))
                throwErrno("open the folder of", shown_); // the walk would fail the same way
            return;                                       // a link on the way: the walk judges it
        }
        current_.reset(int(fd));
        pending_.erase(pending_.begin(), pending_.end() - std::ptrdiff_t(keep));
    }

    // Walks the folders until `keep` components are left: each opened as itself, a link followed
    // only when mayFollowLink allows. With `create`, a missing folder is made, private to the user.
    void walkFolders(std::size_t keep, bool create) {
        while (pending_.size() > keep) {
            const QByteArray component = std::move(pending_.front());
            pending_.pop_front();
            struct stat status {};
            Fd next = openItself(current_.get(), component.constData(), status);
            if (!next.valid() && errno == ENOENT && create && component != "..") {
                if (::mkdirat(current_.get(), component.constData(), 0700) != 0 && errno != EEXIST)
                    throwErrno("create folder", shown_);
                next = openItself(current_.get(), component.constData(), status);
            }
            if (!next.valid())
                throwErrno("open the folder of", shown_);
            if (S_ISLNK(status.st_mode)) {
                follow(next.get(), status);
                continue;
            }
            if (!S_ISDIR(status.st_mode))
                throwErrno("open the folder of", shown_, ENOTDIR);
            current_ = std::move(next);
        }
    }

    // The link open as `link` takes its own place in the walk: its target's components come next,
    // from "/" for an absolute target, else from the folder that holds the link.
    void follow(int link, const struct stat& status) {
        if (!mayFollowLink(status))
            throwErrno("follow another user's link", shown_, EACCES);
        if (++links_ > kLinkLimit)
            throwErrno("follow the links of", shown_, ELOOP);
        const QByteArray target = targetOf(link, status, shown_);
        if (pending_.empty() && lastMustBeFile_ && namesFolderByForm(target))
            throwErrno("write", shown_, EISDIR);
        std::deque<QByteArray> components = componentsOf(target);
        pending_.insert(pending_.begin(), components.begin(), components.end());
        if (target.startsWith('/')) {
            current_ = openStart(target);
            if (!current_.valid())
                throwErrno("open the folder of", shown_);
        }
    }

    void lastMustBeFile() { lastMustBeFile_ = true; }

private:
    const QString& shown_;
    Fd current_; // O_PATH
    std::deque<QByteArray> pending_;
    int links_ = 0;
    bool lastMustBeFile_ = false;
};

Fd openForReading(int folder, const QString& shownPath) {
    Fd opened(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.valid())
        throwErrno("open the folder of", shownPath);
    return opened;
}

} // namespace

bool mayFollowLink(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

Fd openItself(int folder, const char* name, struct stat& status) {
    Fd opened(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (opened.valid() && ::fstat(opened.get(), &status) != 0)
        opened.reset();
    return opened;
}

bool pathsOpenInOneCall() {
    return !openat2Missing.load(std::memory_order_relaxed);
}

FolderEntry openEntry(const QString& path) {
    const QByteArray native = nativePath(path);
    if (native.isEmpty())
        throwErrno("open", path, ENOENT);
    if (namesFolderByForm(native))
        throwErrno("write", path, EISDIR);
    Walk walk(native, path);
    walk.lastMustBeFile();
    walk.skipAheadWithoutLinks(1);
    for (;;) {
        walk.walkFolders(1, false);
        QByteArray name = std::move(walk.pending().front());
        walk.pending().pop_front();
        struct stat status {};
        const Fd entry = openItself(walk.current().get(), name.constData(), status);
        // Nothing there (or nothing we may see): what comes next says why, relative to this folder.
        if (!entry.valid() || !S_ISLNK(status.st_mode))
            return FolderEntry{openForReading(walk.current().get(), path), std::move(name)};
        walk.follow(entry.get(), status);
    }
}

Fd openFolder(const QString& path, bool create) {
    const QByteArray native = nativePath(path);
    if (native.isEmpty())
        throwErrno("open", path, ENOENT);
    Walk walk(native, path);
    walk.skipAheadWithoutLinks(0, create);
    walk.walkFolders(0, create);
    return std::move(walk.current());
}

} // namespace tarvonel::platform::linux_detail
