#include "text/IntervalText.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel::text {
namespace {

// The edges of 1 to 10000 seconds, each side: the text the edit is given back, and the timer's
// interval for the text as typed.
TEST(IntervalText, OneToTenThousandSecondsAreKeptAndTheRestCorrected) {
    const struct {
        const char* typed;
        const char* corrected;
        int milliseconds; // for the text as typed
    } cases[] = {
        {"0", "1", 1000},
        {"1", "1", 1000},
        {" 1 ", " 1 ", 1000}, // accepted as typed, blanks and all
        {"2", "2", 2000},
        {"9999", "9999", 9999000},
        {"10000", "10000", 10000000},
        {" 10000\t", " 10000\t", 10000000},
        {"10001", "10000", 1000},
        {"-1", "1", 1000},
        {"99999999999999999999", "10000", 1000},
        {"", "1", 1000},
        {"1e3", "1", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(correctedInterval(QString::fromLatin1(c.typed)), QString::fromLatin1(c.corrected));
        EXPECT_EQ(intervalMilliseconds(QString::fromLatin1(c.typed)), c.milliseconds);
        EXPECT_EQ(intervalMilliseconds(QString::fromLatin1(c.corrected)),
                  QString::fromLatin1(c.corrected).trimmed().toInt() * 1000);
    }
}

} // namespace
} // namespace tarvonel::text
