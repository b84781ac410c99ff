#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"
#include "platform/linux/ReplacingFile.h"

#include <cerrno>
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
    linux_detail::copyReplacing(source, target, linux_detail::TemporaryName::NoneWherePossible, cancel);
}

void linux_detail::copyReplacing(const QString& source, const QString& target, TemporaryName naming,
                                 const std::atomic<bool>* cancel) {
    // Non-blocking, so that a pipe named as the source cannot hang the window; it is refused below.
    Fd from(::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!from.valid())
        throwErrno("open", source);
    const struct stat before = regularFileStatus(from.get(), source);

    ReplacingFile copy(openEntry(target), target, 0600, naming);
    const std::int64_t copied = copyToEnd(from.get(), copy.fd(), source, target, cancel);
    // A source written to while it was read would give a mixture under its old date.
    struct stat after {};
    if (::fstat(from.get(), &after) != 0)
        throwErrno("stat", source);
    if (copied != before.st_size || after.st_size != before.st_size || !sameTime(after.st_mtim, before.st_mtim))
        throwErrno("source changed while copied:", source, EAGAIN);

    // The replaced file keeps its owner where we may give it (as root); set-id bits are never copied.
    if (const std::optional<struct stat>& old = copy.replaced();
        old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(copy.fd(), old->st_uid, old->st_gid) != 0) {
        // Not ours to give away: the new file is ours, as any file we create.
    }
    if (::fchmod(copy.fd(), before.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0)
        throwErrno("chmod the new file for", target);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    if (::futimens(copy.fd(), times) != 0)
        throwErrno("set the times of the new file for", target);
    stopIfCancelled(cancel, target);
    copy.commit();
}

} // namespace tarvonel::platform
