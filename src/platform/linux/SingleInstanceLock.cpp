#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <utility>

namespace tarvonel::platform {

namespace {

class FlockInstanceLock final : public InstanceLock {
public:
    explicit FlockInstanceLock(linux_detail::Fd fd) : fd_(std::move(fd)) {}

private:
    linux_detail::Fd fd_; // the flock lives as long as this descriptor
};

// The folder that holds the lock, open, and its path. The session's runtime folder is private to
// the user. In the shared temporary folder anyone may create any name first, the lock's included:
// there the lock lives in a folder of the user's own, with the user id in its name, which nobody
// else may enter. A folder of that name that is not ours alone is refused, never used.
std::pair<linux_detail::Fd, QString> openLockFolder(const QString& name) {
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value is invalid by the XDG rules: it would name a different folder per working directory.
    const bool inRuntimeDir = QDir::isAbsolutePath(runtimeDir) && QFileInfo(runtimeDir).isDir();
    const QString path = inRuntimeDir ? runtimeDir : QDir::tempPath() + "/" + name + "-" + QString::number(::getuid());
    const QByteArray native = linux_detail::nativePath(path);
    if (!inRuntimeDir && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        linux_detail::throwErrno("create lock folder", path);
    linux_detail::Fd folder(
        ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (inRuntimeDir ? 0 : O_NOFOLLOW)));
    if (!folder.valid())
        linux_detail::throwErrno("open lock folder", path);
    struct stat info {};
    if (!inRuntimeDir) {
        if (::fstat(folder.get(), &info) != 0)
            linux_detail::throwErrno("lock folder", path);
        if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
            linux_detail::throwErrno("lock folder not private", path, EPERM);
    }
    return {std::move(folder), path};
}

} // namespace

std::unique_ptr<InstanceLock> LinuxOs::acquireInstanceLock(const QString& name) {
    const auto [folder, folderPath] = openLockFolder(name);
    const QString fileName = name + ".lock";
    const QString path = folderPath + "/" + fileName;
    // O_CLOEXEC: programs we start must not inherit the lock and keep it after we end.
    linux_detail::Fd fd(::openat(folder.get(), linux_detail::nativePath(fileName).constData(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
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
