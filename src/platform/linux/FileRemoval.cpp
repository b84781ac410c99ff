/*
 * Deletes a regular file after checking that its name still leads to the device and inode the
 * caller expects. The check and the removal both go by name inside one folder held open, so
 * renaming a folder above does not redirect them. Refusals and failures come back as false.
 */
#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace tarvonel::platform {

bool LinuxOs::deleteFile(const QString& path, const FileIdentity& expected) {
    if (!QDir::isAbsolutePath(path))
        return false;
    const QByteArray native = linux_detail::nativePath(path);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folderPath = slash == 0 ? QByteArrayLiteral("/") : native.left(slash);
    const QByteArray name = native.mid(slash + 1);
    const linux_detail::Fd folder(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || name.isEmpty())
        return false;
    // The entry itself, never what a link there leads to; the name is not looked up again for the check.
    const linux_detail::Fd entry(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // Size and time are not compared, so a file written to since its identity was taken still
    // matches.
    struct stat found {};
    if (!entry.valid() || ::fstat(entry.get(), &found) != 0 || !S_ISREG(found.st_mode) ||
        static_cast<std::uint64_t>(found.st_dev) != expected.device ||
        static_cast<std::uint64_t>(found.st_ino) != expected.inode)
        return false;
    return ::unlinkat(folder.get(), name.constData(), 0) == 0;
}

} // namespace tarvonel::platform
