#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel::platform {

namespace {

// A base folder from the environment; relative values are invalid and ignored.
QString baseFolder(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + "/" + fallbackUnderHome);
}

} // namespace

Os::UserFolders LinuxOs::userFolders() const {
    return {baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")),
            baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"))};
}

bool LinuxOs::isWritableFolder(const QString& path) const {
    if (!folderExists(path))
        return false;
    return ::access(linux_detail::nativePath(path).constData(), W_OK | X_OK) == 0;
}

void LinuxOs::makeFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty() || folderExists(clean))
        return;
    const qsizetype slash = clean.lastIndexOf('/');
    if (slash > 0)
        makeFolder(clean.left(slash));
    // The base folders of the XDG rules are private to their user; so are ours below them.
    if (::mkdir(linux_detail::nativePath(clean).constData(), 0700) != 0 && errno != EEXIST)
        linux_detail::throwErrno("create folder", clean);
    if (!folderExists(clean))
        linux_detail::throwErrno("create folder", clean, ENOTDIR);
}

} // namespace tarvonel::platform
