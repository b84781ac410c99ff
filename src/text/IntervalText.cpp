/*
 * Brings typed interval text within the allowed seconds, and turns such text into timer
 * milliseconds; both functions trim blanks first and share the same limits.
 */
#include "text/IntervalText.h"

#include <QRegularExpression>

#include "text/TextTrim.h"

namespace tarvonel::text {

namespace {
constexpr long long minimumSeconds = 1;
constexpr long long maximumSeconds = 10000;
} // namespace

QString correctedInterval(const QString& text) {
    const QString trimmed = trimBlanks(text);
    bool ok = false;
    const long long seconds = trimmed.toLongLong(&ok, 10);
    if (!ok) {
        // A number too long for 64 bits is still a number above the maximum.
        static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]+$"));
        // An optional plus and digits only: thirty nines give "10000", while a minus before them
        // gives "1".
        if (digits.match(trimmed).hasMatch())
            return QString::number(maximumSeconds);
        return QString::number(minimumSeconds);
    }
    if (seconds < minimumSeconds)
        return QString::number(minimumSeconds);
    if (seconds > maximumSeconds)
        return QString::number(maximumSeconds);
    // Surrounding blanks are kept, which is why intervalMilliseconds trims again.
    return text;
}

int intervalMilliseconds(const QString& text) {
    bool ok = false;
    const int seconds = trimBlanks(text).toInt(&ok, 10);
    if (!ok || seconds < minimumSeconds || seconds > maximumSeconds)
        return 1000;
    // The largest result is 10000 * 1000 = 10000000, which fits an int.
    return seconds * 1000;
}

} // namespace tarvonel::text
