#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"
#include "platform/linux/ReplacingFile.h"

#include <QDir>
#include <QMap>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace tarvonel::platform {

using linux_detail::Fd;
using linux_detail::nativePath;
using linux_detail::pathFromNative;
using linux_detail::throwErrno;

namespace linux_detail {

// The code travels in the exception besides the text, since callers decide by it, as readWholeFile
// does for ENOENT.
void throwErrno(const std::string& what, const QString& path, int code) {
    throw OsError(what + " " + path.toStdString() + ": " + std::strerror(code), code);
}

// Call this straight after the failing call: errno is taken here, before building the message can
// change it.
void throwErrno(const std::string& what, const QString& path) { throwErrno(what, path, errno); }

void writeAll(int fd, const QByteArray& bytes, const QString& pathForErrors) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("write", pathForErrors);
        }
        // A short write is no error; the next round goes on with the bytes that are left.
        data += written;
        left -= written;
    }
}

struct stat regularFileStatus(int fd, const QString& pathForErrors) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throwErrno("stat", pathForErrors);
    if (!S_ISREG(info.st_mode))
        throwErrno("read", pathForErrors, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return info;
}

} // namespace linux_detail

namespace {

class LinuxAppendFile final : public AppendFile {
public:
    LinuxAppendFile(Fd fd, QString path) : fd_(std::move(fd)), path_(std::move(path)) {}

    // The size is taken before the first write, so that a failure can be undone. If 30 bytes of an
    // 80-byte line reach a file of 1000 and the disk is then full, the size is 1030 = 1000 + 30
    // and the file is cut back to 1000. Had another writer added 50 bytes, 1080 would not match
    // and nothing would be cut.
    void append(const QByteArray& bytes) override {
        const std::optional<FileIdentity> before = identity();
        const char* data = bytes.constData();
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(fd_.get(), data + written, static_cast<size_t>(bytes.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // Saved first, because the calls in cutBack may overwrite errno. A write of zero
                // bytes is reported as a full disk, or the loop could spin for ever.
                const int code = count < 0 ? errno : ENOSPC;
                if (before)
                    cutBack(before->size, written);
                throwErrno("append to", path_, code);
            }
            written += count;
        }
    }

    std::optional<FileIdentity> identity() const override {
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0)
            return std::nullopt;
        return linux_detail::identityOf(info);
    }

private:
    // A line cut short by a full disk would be glued to the next one: take its start back off,
    // unless someone else has written after it meanwhile.
    void cutBack(std::int64_t lineStart, qsizetype written) {
        const std::optional<FileIdentity> now = identity();
        if (written > 0 && now && now->size == lineStart + written)
            (void)::ftruncate(fd_.get(), static_cast<off_t>(lineStart));
    }

    Fd fd_;
    QString path_;
};

// Appending follows a link at the log's name only where the writer would, and leaves a file
// without any write permission alone, whoever runs the program. An emptied file is emptied only
// once it is seen to be one that may be written.
Fd openEntryForAppend(const QString& path, bool create) {
    const linux_detail::FolderEntry entry = linux_detail::openEntry(path);
    Fd fd(::openat(entry.folder.get(), entry.name.constData(),
                   O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (create ? O_CREAT : 0), 0666));
    if (!fd.valid())
        throwErrno(create ? "create" : "open for appending", path);
    const struct stat info = linux_detail::regularFileStatus(fd.get(), path);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throwErrno("append to the read-only file", path, EACCES);
    if (create && ::ftruncate(fd.get(), 0) != 0)
        throwErrno("empty", path);
    return fd;
}

} // namespace

bool LinuxOs::isExistingFile(const QString& path) const {
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

bool LinuxOs::folderExists(const QString& path) const {
    if (path.isEmpty())
        return false;
    try {
        return linux_detail::openFolder(path).valid();
    } catch (const OsError&) {
        return false;
    }
}

std::optional<FileIdentity> LinuxOs::fileIdentity(const QString& path) const {
    struct stat info {};
    if (path.isEmpty() || ::stat(nativePath(path).constData(), &info) != 0)
        return std::nullopt;
    return linux_detail::identityOf(info);
}

std::unique_ptr<QFile> LinuxOs::openForReading(const QString& path) const {
    if (path.isEmpty())
        return nullptr;
    // Non-blocking, so that a pipe under the name cannot hang the caller; it is refused below.
    Fd fd(::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.get(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return nullptr;
    fd.release();
    return file;
}

// Nothing means that the file, its folder or the path itself is missing; an empty file gives an
// empty array instead.
std::optional<QByteArray> LinuxOs::readWholeFile(const QString& path) {
    std::optional<linux_detail::FolderEntry> entry;
    try {
        entry = linux_detail::openEntry(path);
    } catch (const OsError& error) {
        if (error.code() == ENOENT)
            return std::nullopt;
        throw;
    }
    // Non-blocking, so that a pipe under the name cannot hang the caller; it is refused below.
    Fd file(::openat(entry->folder.get(), entry->name.constData(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) {
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno("open", path);
    }
    // Called for its exception alone; the status is not needed.
    linux_detail::regularFileStatus(file.get(), path);
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("read", path);
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

void LinuxOs::writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access) {
    linux_detail::writeReplacing(path, bytes, access, linux_detail::TemporaryName::NoneWherePossible);
}

void LinuxOs::writeFileAtomically(const QString& path, const NextPiece& nextPiece) {
    linux_detail::writeReplacing(path, nextPiece, FileAccess::AsUmask, linux_detail::TemporaryName::NoneWherePossible);
}

// Hands the bytes over as one piece, then an empty one to end the loop. Empty `bytes` end it at
// once, which still commits an empty file.
void linux_detail::writeReplacing(const QString& path, const QByteArray& bytes, FileAccess access,
                                  TemporaryName naming) {
    bool given = false;
    writeReplacing(
        path,
        [&]() -> QByteArray {
            if (given)
                return {};
            given = true;
            return bytes;
        },
        access, naming);
}

void linux_detail::writeReplacing(const QString& path, const NextPiece& nextPiece, FileAccess access,
                                  TemporaryName naming) {
    const bool ownerOnly = access == FileAccess::OwnerOnly;
    // A new file is made with its final mode, the umask applying; a replaced one gets its old mode
    // once the new one is complete.
    ReplacingFile file(openEntry(path), path, ownerOnly ? 0600 : 0666, naming);
    // An empty piece means the end, so a producer must not return one midway. If it throws, the
    // commit below is not reached.
    for (QByteArray piece = nextPiece(); !piece.isEmpty(); piece = nextPiece())
        writeAll(file.fd(), piece, path);
    if (const std::optional<struct stat>& old = file.replaced()) {
        // With OwnerOnly an old 0644 becomes 0600, and the mask can only take rights away;
        // otherwise all the permission bits are kept.
        const mode_t kept = old->st_mode & (ownerOnly ? mode_t(0600) : mode_t(07777));
        if (::fchmod(file.fd(), kept) != 0)
            throwErrno("chmod the new file for", path);
    }
    file.commit();
}

std::unique_ptr<AppendFile> LinuxOs::openForAppend(const QString& path) {
    return std::make_unique<LinuxAppendFile>(openEntryForAppend(path, false), path);
}

std::unique_ptr<AppendFile> LinuxOs::createForAppend(const QString& path) {
    return std::make_unique<LinuxAppendFile>(openEntryForAppend(path, true), path);
}

void LinuxOs::removeStaleTemporaries(const QStringList& places) {
    // Many destinations share a folder: each folder is reached once, and each place then looked
    // at within it (a folder destination is a folder of its own; a link is resolved whole).
    QMap<QByteArray, QList<QByteArray>> namesByFolder;
    // The folder of the start-with-the-system entry, the seam's own file, is one of them.
    for (const QString& place : places + QStringList{userFolders().config + QStringLiteral("/autostart")}) {
        const QByteArray native = nativePath(QDir::cleanPath(place));
        const qsizetype slash = native.lastIndexOf('/');
        if (place.isEmpty() || slash < 0 || slash + 1 == native.size())
            continue;
        namesByFolder[slash == 0 ? QByteArrayLiteral("/") : native.left(slash)].append(native.mid(slash + 1));
    }
    std::vector<Fd> folders;
    for (auto group = namesByFolder.cbegin(); group != namesByFolder.cend(); ++group) {
        Fd parent;
        try {
            parent = linux_detail::openFolder(pathFromNative(group.key()));
        } catch (const OsError&) {
            continue; // not there, or not to be reached: nothing of ours to tidy there
        }
        for (const QByteArray& name : group.value()) {
            struct stat status {};
            if (::fstatat(parent.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(status.st_mode)) {
                Fd inside(::openat(parent.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (inside.valid())
                    folders.push_back(std::move(inside));
            } else if (S_ISLNK(status.st_mode)) {
                try {
                    const QString whole = pathFromNative(group.key() + '/' + name);
                    Fd reached = linux_detail::openEntry(whole).folder;
                    try {
                        reached = linux_detail::openFolder(whole); // a link to a folder destination
                    } catch (const OsError&) {
                    }
                    folders.push_back(std::move(reached));
                } catch (const OsError&) {
                }
            }
        }
        folders.push_back(std::move(parent));
    }
    std::set<std::pair<dev_t, ino_t>> done;
    for (const Fd& folder : folders) {
        struct stat info {};
        if (::fstat(folder.get(), &info) == 0 && done.insert({info.st_dev, info.st_ino}).second)
            linux_detail::removeLeftovers(folder.get());
    }
}

} // namespace tarvonel::platform
