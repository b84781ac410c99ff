/*
 * Copies the first part of the live log to another file. The caller first gets a byte count from
 * exportLength, based on what was last read, and passes it to exportLog. That refuses the live log
 * as target, then feeds the atomic writer piece by piece, so lines appended meanwhile stay out of
 * the copy.
 */
#include "eventlog/LogExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace tarvonel {

namespace {

// Limits how much of the log is held in memory at once.
constexpr std::int64_t pieceSize = 1024 * 1024;

// Where a path leads, also for a file that does not exist yet: its folder resolved through links and "..".
QString resolvedName(const QString& path) {
    const QFileInfo info(path);
    // Only the folder is resolved, since canonicalFilePath returns an empty string for a path that
    // does not exist.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

bool isSameFile(platform::Os& os, const QString& target, const QString& liveLogPath) {
    // Identities also catch a link to the log under another name, which a comparison of paths
    // could miss.
    const auto targetIdentity = os.fileIdentity(target);
    const auto liveIdentity = os.fileIdentity(liveLogPath);
    if (targetIdentity && liveIdentity)
        return targetIdentity->sameFileAs(*liveIdentity);
    // The log may be missing for the moment; writing its name would still make it the live log.
    return resolvedName(target) == resolvedName(liveLogPath);
}

[[noreturn]] void throwReadError(const QString& path, const QString& reason) {
    throw OsError("read " + path.toStdString() + ": " + reason.toStdString(), EIO);
}

} // namespace

std::int64_t exportLength(platform::Os& os, const QString& logPath,
                          const std::optional<LogReader::ReadExtent>& lastRead) {
    if (!lastRead)
        return 0;
    const auto now = os.fileIdentity(logPath);
    if (!now)
        return 0;
    // Read up to 500 and now 800 bytes long, the log exports 500. If it was replaced or has shrunk
    // to 200, the old end means nothing and its present size is used.
    if (now->sameFileAs(lastRead->identity) && now->size >= lastRead->end)
        return lastRead->end;
    return now->size;
}

void exportLog(platform::Os& os, const QString& target, const QString& liveLogPath, std::int64_t length) {
    if (isSameFile(os, target, liveLogPath))
        throw Error("refusing to export onto the live log " + target.toStdString());
    // With a length of 0 the log is never opened, so a missing log still exports as an empty file.
    QFile log(liveLogPath);
    if (length > 0 && !log.open(QIODevice::ReadOnly))
        throwReadError(liveLogPath, log.errorString());
    std::int64_t left = length;
    os.writeFileAtomically(target, [&]() -> QByteArray {
        if (left == 0)
            return {};
        // A length of 2.5 MiB comes as pieces of at most 1 MiB, and the last read stops at the
        // agreed length even if the log has grown.
        QByteArray piece = log.read(std::min(left, pieceSize));
        // An empty piece here would look like the normal end, so a log that ends early is raised
        // as an error.
        if (piece.isEmpty())
            throwReadError(liveLogPath, log.error() != QFileDevice::NoError ? log.errorString() : "ended early");
        left -= piece.size();
        return piece;
    });
}

} // namespace tarvonel
