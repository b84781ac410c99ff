#include "eventlog/LogLine.h"

#include "text/DateTimeText.h"

namespace tarvonel {

// Fixed forms rather than the machine's locale: the log reads the same whatever desktop runs the program.
QString formatLogLine(const QDateTime& when, const QString& message) {
    return text::longDate(when.date()) + u' ' + text::longTime(when.time()) + message;
}

} // namespace tarvonel
