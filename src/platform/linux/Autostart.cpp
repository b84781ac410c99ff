#include "platform/linux/DesktopEntry.h"
#include "platform/linux/Fd.h"
#include "platform/linux/FolderEntry.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarvonel::platform {

namespace linux_detail {

QString desktopExecValue(const QString& executablePath) {
    QString quoted = QStringLiteral("\"");
    for (QChar c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%'; // a literal percent is doubled, or it reads as a field code
        quoted += c;
    }
    quoted += '"';

    // This escape must come second, because a reader undoes it first and only then takes the
    // quoted argument apart: /opt/a$b becomes "/opt/a\$b" above and "/opt/a\\$b" here.
    QString escaped;
    for (QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace linux_detail

void LinuxOs::setStartWithSystem(const QString& name, const QString& executablePath, bool enabled) {
    const QString folder = userFolders().config + "/autostart";
    const QString entryPath = folder + "/" + name + ".desktop";
    if (!enabled) {
        // The folder reached as the writer reaches it; the entry itself removed, never what it leads to.
        try {
            const linux_detail::Fd opened = linux_detail::openFolder(folder);
            const QByteArray fileName = linux_detail::nativePath(name + ".desktop");
            if (::unlinkat(opened.get(), fileName.constData(), 0) != 0 && errno != ENOENT)
                linux_detail::throwErrno("remove", entryPath);
        } catch (const OsError& error) {
            if (error.code() != ENOENT)
                throw;
        }
        return;
    }
    makeFolder(folder);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, linux_detail::desktopExecValue(executablePath));
    writeFileAtomically(entryPath, entry.toUtf8());
}

} // namespace tarvonel::platform
