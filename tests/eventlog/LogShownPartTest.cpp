// The log page's reader on a log larger than it shows: the last part, cut at whole lines, kept
// to its size as the log grows, and the program's own lines told apart from other changes.
#include "eventlog/EventLog.h"
#include "eventlog/LogReader.h"

#include "text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/FileBytes.h"

namespace tarvonel {
namespace {

using platform::systemOs;

// Changes one byte where it is, as an editor saving in place would, and dates the change
// `secondsBack` in the past so it is told from every write before it whatever the clock's step.
void editInPlace(const QString& path, qsizetype at, char byte, int secondsBack) {
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at));
        ASSERT_EQ(file.write(&byte, 1), 1);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - secondsBack, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QString lineNumbered(int number) {
    return QStringLiteral("2026年12月22日 9:05:07 运行程序〖/opt/监控/程序%1〗。").arg(number);
}

// A log of `count` numbered lines.
void writeNumberedLines(const QString& path, int count) {
    QString all;
    for (int i = 0; i < count; ++i)
        all += lineNumbered(i) + "\r\n";
    writeBytes(path, text::toGbk(all));
}

// What the page holds, built from the reader's updates the way the page applies them.
struct ShownText {
    QString lines;
    bool earlierHidden = false;

    void apply(const LogReader::Update& update) {
        if (update.wholeFile) {
            lines = update.text;
        } else {
            lines.remove(0, update.dropFromStart);
            lines += update.text;
        }
        earlierHidden = update.earlierLinesHidden;
    }
};

class LogShownPartTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The log's text from its start, line ends as "\n".
    QString fileText() const {
        return text::fromGbk(readBytes(path)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    LogReader::Update reload(LogReader& reader, const OwnAppends& own = {}) {
        auto update = reader.reload(own);
        EXPECT_TRUE(update.has_value());
        return update.value_or(LogReader::Update{});
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logo.txt"));
    static constexpr std::int64_t shownBytes = 2000;
};

TEST_F(LogShownPartTest, ALargerLogShowsItsLastWholeLines) {
    writeNumberedLines(path, 200);
    LogReader reader(systemOs(), path, shownBytes);

    const auto update = reload(reader);
    EXPECT_TRUE(update.wholeFile);
    EXPECT_TRUE(update.earlierLinesHidden);
    EXPECT_TRUE(update.text.startsWith(QStringLiteral("2026年")));
    EXPECT_TRUE(update.text.endsWith(lineNumbered(199) + "\n"));
    EXPECT_TRUE(fileText().endsWith(update.text));
    EXPECT_LE(text::toGbk(update.text).size() + update.text.count(u'\n'), shownBytes);
    EXPECT_GT(text::toGbk(update.text).size() + update.text.count(u'\n'), shownBytes - 100); // one line less at most

    // A log that fits is shown whole, without the note.
    writeBytes(path, text::toGbk(lineNumbered(1) + "\r\n"));
    reader.reset();
    const auto small = reload(reader);
    EXPECT_FALSE(small.earlierLinesHidden);
    EXPECT_EQ(small.text, lineNumbered(1) + "\n");
}

// However it grows, the page stays the log's last whole lines and keeps to its size.
TEST_F(LogShownPartTest, AGrowingLogKeepsThePageToItsSize) {
    EventLog log(systemOs(), path, [] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); });
    LogReader reader(systemOs(), path, shownBytes);
    ShownText shown;
    log.openAtStart(reader); // a new log: the page shows it from the first reload on
    log.close();
    shown.apply(reload(reader, log.takeOwnAppends()));
    for (int i = 0; i < 400; ++i) {
        log.append(QStringLiteral(" 运行程序〖/opt/监控/程序%1〗。").arg(i));
        if (i % 7 == 0) { // another program's line now and then: checked, then read alone
            log.close();
            appendBytes(path, text::toGbk(QStringLiteral("别的程序%1\r\n").arg(i)));
        }
        if (i % 3 != 0)
            continue;
        log.close();
        const auto update = reload(reader, log.takeOwnAppends());
        ASSERT_FALSE(update.wholeFile) << i;
        shown.apply(update);
        ASSERT_TRUE(fileText().endsWith(shown.lines)) << i;
        ASSERT_TRUE(shown.lines.isEmpty() || fileText().endsWith(u'\n' + shown.lines) || shown.lines == fileText())
            << i;
        ASSERT_LE(text::toGbk(shown.lines).size(), shownBytes + shownBytes / 8 + 100) << i;
    }
    EXPECT_TRUE(shown.earlierHidden);
    EXPECT_TRUE(shown.lines.endsWith(QStringLiteral("运行程序〖/opt/监控/程序399〗。\n别的程序399\n")));
}

// The program's own lines are trusted unread; a change by anything else between or after them
// is checked, and an edit of the shown part makes the page read it again.
TEST_F(LogShownPartTest, AnEditBetweenTheProgramsOwnLinesIsNoticed) {
    // More than the reader compares near the end, so only the check of the whole page tells.
    writeNumberedLines(path, 100);
    EventLog log(systemOs(), path, [] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); });
    LogReader reader(systemOs(), path, 64 * 1024);
    log.openAtStart(reader);
    log.close();
    EXPECT_FALSE(reload(reader, log.takeOwnAppends()).wholeFile);

    log.append(QStringLiteral(" 第一行"));
    log.close();
    EXPECT_FALSE(reload(reader, log.takeOwnAppends()).wholeFile);

    log.append(QStringLiteral(" 第二行"));
    editInPlace(path, 0, 'X', 100); // same size, only the time tells
    log.append(QStringLiteral(" 第三行"));
    log.close();
    const auto update = reload(reader, log.takeOwnAppends());
    EXPECT_TRUE(update.wholeFile);
    EXPECT_TRUE(update.text.startsWith(u'X'));
    EXPECT_TRUE(update.text.endsWith(QStringLiteral(" 第三行\n")));

    editInPlace(path, 1, 'Y', 200); // after the program's last line
    EXPECT_TRUE(reload(reader, log.takeOwnAppends()).wholeFile);
}

// After the page has dropped its oldest lines, its check still covers exactly what it shows:
// another program's append continues it, an edit of a shown line does not, and an edit of a
// line no longer shown does not matter to it.
TEST_F(LogShownPartTest, TheCheckFollowsThePageAfterItDropsLines) {
    writeNumberedLines(path, 40);
    LogReader reader(systemOs(), path, shownBytes);
    ShownText shown;
    shown.apply(reload(reader));
    qsizetype dropped = 0;
    for (int i = 40; dropped == 0 || i < 80; ++i) {
        appendBytes(path, text::toGbk(lineNumbered(i) + "\r\n"));
        const auto update = reload(reader);
        ASSERT_FALSE(update.wholeFile) << i;
        dropped += update.dropFromStart;
        shown.apply(update);
    }
    ASSERT_GT(dropped, 0);
    EXPECT_TRUE(fileText().endsWith(u'\n' + shown.lines));

    editInPlace(path, 5, 'X', 300); // in the first line, long since dropped from the page
    appendBytes(path, "after\r\n");
    EXPECT_FALSE(reload(reader).wholeFile);

    const qsizetype shownLineAt = readBytes(path).size() - 200;
    editInPlace(path, shownLineAt, 'Z', 400);
    appendBytes(path, "later\r\n");
    const auto update = reload(reader);
    EXPECT_TRUE(update.wholeFile);
    EXPECT_TRUE(update.text.contains(u'Z'));
}

// More new bytes than the page holds: the page is read afresh rather than every byte appended.
TEST_F(LogShownPartTest, AGrowthLargerThanThePageReadsTheShownPartAgain) {
    writeBytes(path, "first\r\n");
    LogReader reader(systemOs(), path, shownBytes);
    reload(reader);
    QByteArray many;
    while (many.size() < 3 * shownBytes)
        many += text::toGbk(lineNumbered(int(many.size())) + "\r\n");
    appendBytes(path, many);

    const auto update = reload(reader);
    EXPECT_TRUE(update.wholeFile);
    EXPECT_TRUE(update.earlierLinesHidden);
    EXPECT_LE(text::toGbk(update.text).size(), shownBytes);
    EXPECT_TRUE(fileText().endsWith(update.text));
}

} // namespace
} // namespace tarvonel
