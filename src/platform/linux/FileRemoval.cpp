#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>

#include <sys/stat.h>

namespace tarvonel::platform {

bool LinuxOs::deleteFile(const QString& path) {
    if (!QDir::isAbsolutePath(path))
        return false;
    struct stat info {};
    const QByteArray native = linux_detail::nativePath(path);
    // Files only: a folder is never what a process row names.
    if (::lstat(native.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return ::unlink(native.constData()) == 0;
}

} // namespace tarvonel::platform
