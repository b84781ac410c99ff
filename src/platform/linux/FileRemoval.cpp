#include "platform/linux/Fd.h"
#include "platform/linux/FolderEntry.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>
#include <QFile>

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
    if (name.isEmpty())
        return false;
    // The folder reached as the writer reaches one: a link another user planted on the way is not followed.
    linux_detail::Fd folder;
    try {
        folder = linux_detail::openFolder(linux_detail::pathFromNative(folderPath));
    } catch (const OsError&) {
        return false;
    }
    // The entry itself, never what a link there leads to; the name is not looked up again for the check.
    const linux_detail::Fd entry(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat found {};
    if (!entry.valid() || ::fstat(entry.get(), &found) != 0 || !S_ISREG(found.st_mode) ||
        static_cast<std::uint64_t>(found.st_dev) != expected.device ||
        static_cast<std::uint64_t>(found.st_ino) != expected.inode)
        return false;
    return ::unlinkat(folder.get(), name.constData(), 0) == 0;
}

} // namespace tarvonel::platform
