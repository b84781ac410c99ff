#include "platform/linux/Fd.h"
#include "platform/linux/FolderEntry.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvonel::platform {

namespace {

// $HOME when it is an absolute path, else the account's own home folder from the password
// database; never "/", which a program run without HOME (by a service, say) would otherwise take.
// Empty when neither is known.
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd account{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &account, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return QDir::cleanPath(linux_detail::pathFromNative(found->pw_dir));
}

// A base folder from the environment; relative values are invalid and ignored.
QString baseFolder(const char* variable, const QString& fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = homeFolder();
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + "/" + fallbackUnderHome);
}

} // namespace

Os::UserFolders LinuxOs::userFolders() const {
    return {baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")),
            baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"))};
}

bool LinuxOs::isWritableFolder(const QString& path) const {
    try {
        const linux_detail::Fd folder = linux_detail::openFolder(path);
        return ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
    } catch (const OsError&) {
        return false;
    }
}

// Made one component at a time, as the writer reaches a file: a link another user planted on the
// way is not followed.
void LinuxOs::makeFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty())
        return;
    // The base folders of the XDG rules are private to their user; so are ours below them.
    linux_detail::openFolder(clean, true);
}

} // namespace tarvonel::platform
