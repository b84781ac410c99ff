#pragma once

#include <QString>
#include <QStringList>

#include "platform/Os.h"

namespace tarvonel {

// The lines of a shown text, as the log page holds them: a final line end does not start
// another line.
QStringList linesOf(const QString& shownText);

// Writes each line followed by CR LF, in code page 936, replacing the target atomically.
// Refuses (throws Error) when the target is the live log file itself, under any name, so the
// log is never lost by exporting onto it. Throws OsError when writing fails.
void exportLog(platform::Os& os, const QString& target, const QStringList& lines, const QString& liveLogPath);

} // namespace tarvonel
