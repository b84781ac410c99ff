#include "platform/FileDate.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

#include "platform/Os.h"

namespace tarvonel {

namespace {

constexpr double notAFile = 2147483647.0;
constexpr int secondsPerDay = 24 * 60 * 60;
constexpr double firstDosDate = 29221.0;                          // 1980-01-01
constexpr double lastDosDate = 75971.0 + 86398.0 / secondsPerDay; // 2107-12-31 23:59:58

} // namespace

// A DOS date and time keeps even seconds only, so two files written within the same two seconds
// carry the same date, as they always have.
double getfiledate(const platform::Os& os, const QString& fileName) {
    if (!os.isExistingFile(fileName))
        return notAFile;
    const std::optional<QDateTime> modified = os.modificationTime(fileName);
    if (!modified)
        return notAFile;
    const QDateTime local = modified->toLocalTime();
    const QTime time = local.time();
    const int seconds = time.hour() * 3600 + time.minute() * 60 + (time.second() & ~1);
    const qint64 days = QDate(1899, 12, 30).daysTo(local.date());
    return static_cast<double>(days) + static_cast<double>(seconds) / secondsPerDay;
}

double shownFileDate(double days) {
    if (days == notAFile)
        return days;
    return std::clamp(days, firstDosDate, lastDosDate);
}

} // namespace tarvonel
