/*
 * Checks that formatLogLine joins a date, a time and a message into one fixed form, whatever the
 * default locale is.
 */
#include "eventlog/LogLine.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace tarvonel {
namespace {

struct LineCase {
    QDateTime when;
    const char* message;
    const char* expected;
};

TEST(LogLine, DateAndTimeInTheLongFormsThenTheMessage) {
    // Month, day and hour carry no leading zero, while minutes and seconds keep two digits:
    // midnight is 0:00:00. The message brings its own leading space, so an empty one leaves no
    // trailing blank.
    const LineCase cases[] = {
        {QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)), " 启动〖tarvonel〗。",
         "2026年12月22日 9:05:07 启动〖tarvonel〗。"},
        {QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59)), " 刷新进程...", "2026年1月2日 23:59:59 刷新进程..."},
        {QDateTime(QDate(2031, 10, 1), QTime(0, 0, 0)), " 关闭〖tarvonel〗。",
         "2031年10月1日 0:00:00 关闭〖tarvonel〗。"},
        {QDateTime(QDate(2026, 3, 4), QTime(12, 30, 0)), "", "2026年3月4日 12:30:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLogLine(c.when, QString::fromUtf8(c.message)), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(LogLine, DoesNotFollowTheMachinesLocale) {
    // Holds the default locale, which is put back before the check so that later tests do not
    // inherit the English one.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString line = formatLogLine(QDateTime(QDate(2026, 12, 22), QTime(21, 5, 7)), QStringLiteral(" 刷新进程..."));
    QLocale::setDefault(saved);
    EXPECT_EQ(line, QStringLiteral("2026年12月22日 21:05:07 刷新进程..."));
}

} // namespace
} // namespace tarvonel
