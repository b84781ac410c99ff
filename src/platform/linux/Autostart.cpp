/*
 * Turns starting at login on by writing a desktop entry into the user's autostart folder, and off
 * by removing that entry. The program path goes through desktopExecValue before it lands in the
 * Exec= line. Both directions build the entry's path from the name, so switching off needs the
 * same name that switched it on.
 */
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QDir>

#include <cerrno>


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

namespace {

QString autostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored like an unset one, so the current folder has no say in where the
    // entry goes.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + "/.config";
    return config + "/autostart";
}

} // namespace

void LinuxOs::setStartWithSystem(const QString& name, const QString& executablePath, bool enabled) {
    const QString folder = autostartFolder();
    const QString entryPath = folder + "/" + name + ".desktop";
    if (!enabled) {
        // An entry that is already gone counts as removed, so switching off twice does not throw.
        if (::unlink(linux_detail::nativePath(entryPath).constData()) != 0 && errno != ENOENT)
            linux_detail::throwErrno("remove", entryPath);
        return;
    }
    if (!QDir().mkpath(folder))
        throw OsError("cannot create " + folder.toStdString(), EACCES);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(name, linux_detail::desktopExecValue(executablePath));
    writeFileAtomically(entryPath, entry.toUtf8());
}

} // namespace tarvonel::platform
