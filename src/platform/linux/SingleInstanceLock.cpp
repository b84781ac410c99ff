#include "platform/linux/Fd.h"
#include "platform/linux/FolderEntry.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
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

struct LockFolder {
    linux_detail::Fd folder;
    QString path;
};

// Nobody else may put a name in it: this user's, and no one else may write it.
bool isOursAlone(int folder, mode_t forbidden) {
    struct stat info {};
    return ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & forbidden) == 0;
}

// The session's runtime folder, private to the user by the XDG rules (a relative value is invalid:
// it would name a different folder per working directory).
std::optional<LockFolder> runtimeFolder() {
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isDir())
        return std::nullopt;
    try {
        linux_detail::Fd folder = linux_detail::openFolder(path);
        if (isOursAlone(folder.get(), S_IWGRP | S_IWOTH))
            return LockFolder{std::move(folder), path};
    } catch (const OsError&) {
    }
    return std::nullopt;
}

// In the shared temporary folder anyone may create any name first, the lock's included: there the
// lock lives in a folder of the user's own, with the user id in its name, which nobody else may
// enter. One of that name that is not ours alone is never used.
std::optional<LockFolder> temporaryFolder(const QString& name) {
    const QString path = QDir::tempPath() + "/" + name + "-" + QString::number(::getuid());
    const QByteArray native = linux_detail::nativePath(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    linux_detail::Fd folder(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!folder.valid() || !isOursAlone(folder.get(), S_IRWXG | S_IRWXO))
        return std::nullopt;
    return LockFolder{std::move(folder), path};
}

// The program's folder under the user's own state folder, which no one else can make first.
std::optional<LockFolder> stateFolder(const Os::UserFolders& user) {
    if (!QDir::isAbsolutePath(user.state))
        return std::nullopt;
    const QString path = user.state + QStringLiteral("/tarvonel");
    try {
        linux_detail::Fd folder = linux_detail::openFolder(path, true);
        if (isOursAlone(folder.get(), S_IWGRP | S_IWOTH))
            return LockFolder{std::move(folder), path};
    } catch (const OsError&) {
    }
    return std::nullopt;
}

// The first place of the user's alone: the runtime folder, else the temporary folder's, else the
// state folder. Another user can spoil the temporary one; the state folder is the user's own.
LockFolder openLockFolder(const QString& name, const Os::UserFolders& user) {
    if (std::optional<LockFolder> runtime = runtimeFolder())
        return std::move(*runtime);
    if (std::optional<LockFolder> temporary = temporaryFolder(name))
        return std::move(*temporary);
    if (std::optional<LockFolder> state = stateFolder(user))
        return std::move(*state);
    throw OsError("no folder of the user's alone for the lock " + name.toStdString(), EPERM);
}

} // namespace

std::unique_ptr<InstanceLock> LinuxOs::acquireInstanceLock(const QString& name) {
    const LockFolder place = openLockFolder(name, userFolders());
    const QString fileName = name + ".lock";
    const QString path = place.path + "/" + fileName;
    // O_CLOEXEC: programs we start must not inherit the lock and keep it after we end.
    linux_detail::Fd fd(::openat(place.folder.get(), linux_detail::nativePath(fileName).constData(),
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
