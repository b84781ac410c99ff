#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Error.h"
#include "platform/Os.h"
#include "text/FileNameBytes.h"

namespace tarvonel::platform::linux_detail {

// Owns one file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Paths cross the seam as the system's bytes, kept whole in text even where they are no UTF-8
// (text/FileNameBytes.h), so an action reaches the very file the system named.
inline QByteArray nativePath(const QString& path) { return text::fileNameToBytes(path); }
inline QString pathFromNative(QByteArrayView bytes) { return text::fileNameFromBytes(bytes); }

[[noreturn]] void throwErrno(const std::string& what, const QString& path);
[[noreturn]] void throwErrno(const std::string& what, const QString& path, int code);

// Writes all bytes, retrying after interruptions and short writes.
void writeAll(int fd, const QByteArray& bytes, const QString& pathForErrors);

// The status of the open file `fd`; throws OsError for anything but a regular file (EISDIR for a
// folder, EINVAL for the rest: a pipe, a device).
struct stat regularFileStatus(int fd, const QString& pathForErrors);

inline FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace tarvonel::platform::linux_detail
