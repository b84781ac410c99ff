#include "text/ShownName.h"

#include <gtest/gtest.h>

#include "eventlog/LogMessages.h"

namespace tarvonel::text {
namespace {

TEST(ShownName, ControlCharactersBecomeVisibleEscapesAndNothingElseChanges) {
    const struct {
        QString name;
        const char* shown;
    } cases[] = {
        {QStringLiteral("看门程序.exe"), "看门程序.exe"},
        {QStringLiteral("evil\r\n2027年 FAKE LINE"), "evil\\r\\n2027年 FAKE LINE"},
        {QStringLiteral("a\tb"), "a\\tb"},
        {QStringLiteral("bell\a esc\x1b unit\x1f del\x7f"), "bell\\x07 esc\\x1b unit\\x1f del\\x7f"},
        {QString(QChar(u'\0')) + u'x', "\\x00x"},
        {QStringLiteral("C:\\Tools\\a b.exe"), "C:\\Tools\\a b.exe"}, // a backslash stays itself
        {QStringLiteral("€ \u00a0 \u2028 😀"), "€ \u00a0 \u2028 😀"},   // only C0 and DEL
        {QString(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownName(c.name).toStdString(), std::string(c.shown)) << c.shown;
}

// Every log line that names something names it with escapes, both names of a copy included.
TEST(ShownName, NoLogLineCanBeForgedThroughAName) {
    const QString forger = QStringLiteral("/tmp/evil\r\n2027年1月1日 0:00:00 启动〖tarvonel〗。");
    const QString lines[] = {logText::ran(forger),
                             logText::runFailed(forger),
                             logText::closed(forger),
                             logText::closeFailed(forger),
                             logText::copied(forger, forger),
                             logText::copyFailed(forger, forger),
                             logText::openFailed(forger),
                             logText::monitorRowAdded(forger),
                             logText::monitorRowChanged(forger),
                             logText::monitorRowDeleted(forger),
                             logText::updateRowAdded(forger),
                             logText::updateRowChanged(forger),
                             logText::updateRowDeleted(forger),
                             logText::processEnded(forger),
                             logText::fileDeleted(forger)};
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n')) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("evil\\r\\n2027年"))) << line.toStdString();
    }
}

} // namespace
} // namespace tarvonel::text
