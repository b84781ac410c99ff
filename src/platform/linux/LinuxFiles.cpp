#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QFileInfo>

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

} // namespace linux_detail

namespace {

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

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
        return identityOf(info);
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

bool fitsDosDate(time_t modified) {
    struct tm local {};
    if (!localtime_r(&modified, &local))
        return false;
    const int year = local.tm_year + 1900;
    return year >= 1980 && year <= 2107;
}

void syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    Fd dir(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        throwErrno("open folder", folder);
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        throwErrno("fsync folder", folder);
}

mode_t modeForNewFile(const QString& target) {
    struct stat existing {};
    if (::stat(nativePath(target).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool LinuxOs::isExistingFile(const QString& path) const {
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && fitsDosDate(info.st_mtim.tv_sec);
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
    return identityOf(info);
}

void LinuxOs::writeFileAtomically(const QString& path, const QByteArray& bytes) {
    bool given = false;
    writeFileAtomically(path, [&]() -> QByteArray {
        if (given)
            return {};
        given = true;
        return bytes;
    });
}

void LinuxOs::writeFileAtomically(const QString& path, const NextPiece& nextPiece) {
    const QFileInfo target(path);
    QByteArray pattern = nativePath(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    Fd temp(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!temp.valid())
        throwErrno("create temporary file for", path);
    const QString tempPath = QFile::decodeName(pattern);
    try {
        for (QByteArray piece = nextPiece(); !piece.isEmpty(); piece = nextPiece())
            linux_detail::writeAll(temp.get(), piece, tempPath);
        if (::fchmod(temp.get(), modeForNewFile(path)) != 0)
            throwErrno("chmod", tempPath);
        if (::fsync(temp.get()) != 0)
            throwErrno("fsync", tempPath);
        if (::close(temp.release()) != 0)
            throwErrno("close", tempPath);
        if (::rename(pattern.constData(), nativePath(path).constData()) != 0)
            throwErrno("rename over", path);
    } catch (...) {
        ::unlink(pattern.constData());
        throw;
    }
    syncFolderOf(path);
}

std::unique_ptr<AppendFile> LinuxOs::openForAppend(const QString& path) {
    Fd fd(::open(nativePath(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        throwErrno("open for appending", path);
    return std::make_unique<LinuxAppendFile>(std::move(fd), path);
}

std::unique_ptr<AppendFile> LinuxOs::createForAppend(const QString& path) {
    Fd fd(::open(nativePath(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.valid())
        throwErrno("create", path);
    return std::make_unique<LinuxAppendFile>(std::move(fd), path);
}

} // namespace tarvonel::platform
