/*
 * Formats dates and times by fixed patterns; month, day and hour get no leading zero, minutes and
 * seconds do.
 */
#include "text/DateTimeText.h"

namespace tarvonel::text {

QString longDate(const QDate& date) { return date.toString(QStringLiteral("yyyy年M月d日")); }

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("yyyy/M/d")); }

QString longTime(const QTime& time) { return time.toString(QStringLiteral("H:mm:ss")); }

} // namespace tarvonel::text
