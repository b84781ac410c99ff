#include "eventlog/LogLine.h"

namespace tarvonel {

// Fixed forms rather than the machine's locale: the log reads the same whatever desktop runs the program.
QString formatLogLine(const QDateTime& when, const QString& message) {
    return when.date().toString(QStringLiteral("yyyy年M月d日")) + u' ' +
           when.time().toString(QStringLiteral("H:mm:ss")) + message;
}

} // namespace tarvonel
