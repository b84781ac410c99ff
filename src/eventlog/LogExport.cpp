#include "eventlog/LogExport.h"

#include "text/Gbk.h"

#include <QDir>
#include <QFileInfo>

namespace tarvonel {

namespace {

// Where a path leads, also for a file that does not exist yet: its folder resolved through links and "..".
QString resolvedName(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

bool isSameFile(platform::Os& os, const QString& target, const QString& liveLogPath) {
    const auto targetIdentity = os.fileIdentity(target);
    const auto liveIdentity = os.fileIdentity(liveLogPath);
    if (targetIdentity && liveIdentity)
        return targetIdentity->sameFileAs(*liveIdentity);
    // The log may be missing for the moment; writing its name would still make it the live log.
    return resolvedName(target) == resolvedName(liveLogPath);
}

} // namespace

QStringList linesOf(const QString& shownText) {
    if (shownText.isEmpty())
        return {};
    QStringList lines = shownText.split(u'\n');
    if (shownText.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

void exportLog(platform::Os& os, const QString& target, const QStringList& lines, const QString& liveLogPath) {
    if (isSameFile(os, target, liveLogPath))
        throw Error("refusing to export onto the live log " + target.toStdString());
    const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    os.writeFileAtomically(target, text::toGbk(text));
}

} // namespace tarvonel
