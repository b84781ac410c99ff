/*
 * Checks the text of a file's date, counted in days with the time of day as a fraction; numbers
 * that are no date give an empty text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "versioninfo/FileDateText.h"

using tarvonel::formatFileDate;

TEST(FileDateText, ShortDateAndLongTimeWithMidnightAlone) {
    // Day 0 is 1899-12-30; 14:07:08 adds 50828 of 86400 seconds, about 0.588.
    const double day = 45356; // 2024-03-05
    const struct {
        double days;
        QString text;
    } cases[] = {
        {day + (14 * 3600 + 7 * 60 + 8) / 86400.0, QStringLiteral("2024/3/5 14:07:08")},
        {day + (9 * 3600 + 2) / 86400.0, QStringLiteral("2024/3/5 9:00:02")},
        {day, QStringLiteral("2024/3/5")},
        {day + 86398 / 86400.0, QStringLiteral("2024/3/5 23:59:58")},
        {0, QStringLiteral("1899/12/30")},
        {2958465, QStringLiteral("9999/12/31")},
        {2147483647.0, QString()}, // the date of a file that is not there
        {std::numeric_limits<double>::quiet_NaN(), QString()},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(formatFileDate(entry.days), entry.text) << entry.days;
}
