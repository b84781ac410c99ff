#include "versioninfo/FileDateText.h"

#include <QDate>
#include <QTime>

#include <cmath>

#include "text/DateTimeText.h"

namespace tarvonel {

QString formatFileDate(double days) {
    const double wholeDays = std::floor(days);
    // Beyond the years 1 to 9999 the value is no date; the 2147483647 of a missing file is one of them.
    if (!std::isfinite(days) || wholeDays < -693593.0 || wholeDays > 2958465.0)
        return {};
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(wholeDays));
    // File dates are whole seconds; rounding keeps 14:07:08 from showing as 14:07:07.
    const int seconds = static_cast<int>(std::lround((days - wholeDays) * 86400.0));
    if (seconds == 0)
        return text::shortDate(date);
    if (seconds >= 86400)
        return text::shortDate(date.addDays(1));
    return text::shortDate(date) + u' ' +
           text::longTime(QTime(0, 0).addSecs(seconds));
}

} // namespace tarvonel
