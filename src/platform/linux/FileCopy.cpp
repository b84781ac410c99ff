#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvonel::platform {

using linux_detail::Fd;
using linux_detail::nativePath;
using linux_detail::throwErrno;

namespace {

// Falls back to reading and writing where the kernel cannot copy between the two files itself.
bool kernelCopyUnavailable(int code) {
    return code == EXDEV || code == ENOSYS || code == EINVAL || code == EOPNOTSUPP || code == EBADF ||
           code == ETXTBSY || code == EPERM;
}

// Checked between chunks, so that a close never waits for the rest of a large file.
void stopIfCancelled(const std::atomic<bool>* cancel, const QString& target) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throwErrno("cancelled copy to", target, ECANCELED);
}

// Copies from the current position of `from` to its end; returns the number of bytes copied.
std::int64_t copyToEnd(int from, int to, const QString& source, const QString& temporary,
                       const std::atomic<bool>* cancel) {
    constexpr std::size_t chunk = std::size_t(8) << 20;
    std::int64_t total = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        stopIfCancelled(cancel, temporary);
        if (kernelCopy) {
            const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
            if (copied > 0) {
                total += copied;
                continue;
            }
            if (copied == 0)
                return total;
            if (errno == EINTR)
                continue;
            if (!kernelCopyUnavailable(errno))
                throwErrno("copy to", temporary);
            kernelCopy = false; // the file positions are where the kernel left them
            buffer.resize(std::size_t(1) << 20);
        }
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("read", source);
        }
        if (got == 0)
            return total;
        linux_detail::writeAll(to, QByteArray::fromRawData(buffer.data(), got), temporary);
        total += got;
    }
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A symbolic link as target: the file it leads to is replaced, the link stays.
QByteArray resolvedTarget(const QString& target) {
    const QByteArray path = nativePath(target);
    struct stat link {};
    if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(path.constData(), nullptr)) {
            QByteArray result(resolved);
            std::free(resolved);
            return result;
        }
    }
    return path;
}

void syncFolder(const QByteArray& folder) {
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        throwErrno("open folder", QFile::decodeName(folder));
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        throwErrno("fsync folder", QFile::decodeName(folder));
}

} // namespace

std::optional<QDateTime> LinuxOs::modificationTime(const QString& path) const {
    struct stat info {};
    if (path.isEmpty() || ::stat(nativePath(path).constData(), &info) != 0)
        return std::nullopt;
    // QDateTime keeps milliseconds; the copy itself carries the nanoseconds over with futimens.
    const qint64 milliseconds = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

void LinuxOs::copyFileReplacing(const QString& source, const QString& target, const std::atomic<bool>* cancel) {
    // Non-blocking, so that a pipe named as the source cannot hang the window; it is refused below.
    Fd from(::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!from.valid())
        throwErrno("open", source);
    struct stat before {};
    if (::fstat(from.get(), &before) != 0)
        throwErrno("stat", source);
    if (!S_ISREG(before.st_mode))
        throwErrno("copy from", source, S_ISDIR(before.st_mode) ? EISDIR : EINVAL);

    const QByteArray finalTarget = resolvedTarget(target);
    const QString finalName = QFile::decodeName(finalTarget);
    const QFileInfo targetInfo(finalName);
    const QByteArray folder = nativePath(targetInfo.absolutePath());
    QByteArray pattern = folder + "/." + nativePath(targetInfo.fileName()) + ".XXXXXX";
    Fd temp(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!temp.valid())
        throwErrno("create temporary file for", target);
    const QString tempName = QFile::decodeName(pattern);
    try {
        const std::int64_t copied = copyToEnd(from.get(), temp.get(), source, tempName, cancel);
        // A source written to while it was read would give a mixture under its old date.
        struct stat after {};
        if (::fstat(from.get(), &after) != 0)
            throwErrno("stat", source);
        if (copied != before.st_size || after.st_size != before.st_size || !sameTime(after.st_mtim, before.st_mtim))
            throwErrno("source changed while copied:", source, EAGAIN);

        // The replaced file keeps its owner where we may give it (as root); set-id bits are never copied.
        struct stat old {};
        if (::stat(finalTarget.constData(), &old) == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(temp.get(), old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: the new file is ours, as any file we create.
        }
        if (::fchmod(temp.get(), before.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0)
            throwErrno("chmod", tempName);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        if (::futimens(temp.get(), times) != 0)
            throwErrno("set the times of", tempName);
        stopIfCancelled(cancel, tempName);
        if (::fsync(temp.get()) != 0)
            throwErrno("fsync", tempName);
        if (::close(temp.release()) != 0)
            throwErrno("close", tempName);
        // Renaming replaces a running program too, where writing into it fails with ETXTBSY.
        if (::rename(pattern.constData(), finalTarget.constData()) != 0)
            throwErrno("rename over", target);
    } catch (...) {
        ::unlink(pattern.constData());
        throw;
    }
    syncFolder(folder);
}

} // namespace tarvonel::platform
