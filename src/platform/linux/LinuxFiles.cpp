#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"
#include "platform/linux/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarvonel::platform {

using linux_detail::Fd;
using linux_detail::nativePath;
using linux_detail::throwErrno;

namespace linux_detail {

void throwErrno(const std::string& what, const QString& path, int code) {
    throw OsError(what + " " + path.toStdString() + ": " + std::strerror(code), code);
}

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

    void append(const QByteArray& bytes) override {
        const std::optional<FileIdentity> before = identity();
        const char* data = bytes.constData();
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(fd_.get(), data + written, static_cast<size_t>(bytes.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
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

// Appending follows a link at the log's name only where the writer would.
Fd openEntryForAppend(const QString& path, int flags) {
    const linux_detail::FolderEntry entry = linux_detail::openEntry(path);
    return Fd(::openat(entry.folder.get(), entry.name.constData(),
                       O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | flags, 0666));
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
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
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
    for (QByteArray piece = nextPiece(); !piece.isEmpty(); piece = nextPiece())
        writeAll(file.fd(), piece, path);
    if (const std::optional<struct stat>& old = file.replaced()) {
        const mode_t kept = old->st_mode & (ownerOnly ? mode_t(0600) : mode_t(07777));
        if (::fchmod(file.fd(), kept) != 0)
            throwErrno("chmod the new file for", path);
    }
    file.commit();
}

std::unique_ptr<AppendFile> LinuxOs::openForAppend(const QString& path) {
    Fd fd = openEntryForAppend(path, 0);
    if (!fd.valid())
        throwErrno("open for appending", path);
    return std::make_unique<LinuxAppendFile>(std::move(fd), path);
}

std::unique_ptr<AppendFile> LinuxOs::createForAppend(const QString& path) {
    Fd fd = openEntryForAppend(path, O_CREAT | O_TRUNC);
    if (!fd.valid())
        throwErrno("create", path);
    return std::make_unique<LinuxAppendFile>(std::move(fd), path);
}

} // namespace tarvonel::platform
