#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace tarvonel::platform {

namespace {

class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(linux_detail::Fd fd) : fd_(std::move(fd)) {}

private:
    linux_detail::Fd fd_; // the flock lives as long as this descriptor
};

// The session's runtime folder is private to the user; the shared temporary folder is not, so
// the lock there carries the user id in its name.
QString lockPath(const QString& name) {
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value is invalid by the XDG rules: it would name a different folder per working directory.
    if (QDir::isAbsolutePath(runtimeDir) && QFileInfo(runtimeDir).isDir())
        return runtimeDir + "/" + name + ".lock";
    return QDir::tempPath() + "/" + name + "-" + QString::number(::getuid()) + ".lock";
}

} // namespace

std::unique_ptr<InstanceLock> LinuxOs::acquireInstanceLock(const QString& name) {
    const QString path = lockPath(name);
    // O_CLOEXEC: programs we start must not inherit the lock and keep it after we end.
    linux_detail::Fd fd(
        ::open(linux_detail::nativePath(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        linux_detail::throwErrno("open lock", path);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return nullptr;
        linux_detail::throwErrno("lock", path);
    }
    return std::make_unique<FlockInstanceLock>(std::move(fd));
}

} // namespace tarvonel::platform
