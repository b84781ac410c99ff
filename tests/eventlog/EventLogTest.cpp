#include "eventlog/EventLog.h"

#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FileBytes.h"

namespace tarvonel {
namespace {

using platform::systemOs;


// What a file of these lines holds: code page 936, CR LF after every line.
QByteArray fileOf(const QStringList& lines) {
    return text::toGbk(lines.join(QStringLiteral("\r\n")) + "\r\n");
}

const QString header = QStringLiteral("---tarvonel日志文档---");
const QString startLine = QStringLiteral("2026年12月22日 9:05:07 启动〖tarvonel〗。");
const QString closeLine = QStringLiteral("2026年12月22日 9:05:07 关闭〖tarvonel〗。");
const QString refreshLine = QStringLiteral("2026年12月22日 9:05:07 刷新进程...");

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logo.txt"));
    EventLog log{systemOs(), path, [] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); }};
};

TEST_F(EventLogTest, FirstStartWritesHeaderEmptyLineAndStartLine) {
    EXPECT_EQ(log.openAtStart(), std::nullopt);

    const QByteArray bytes = readBytes(path);
    EXPECT_EQ(bytes, fileOf({header, QString(), startLine}));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(log.isOpen());
}

TEST_F(EventLogTest, StartOnAnExistingFileAppendsAfterItsLastLineAndReturnsTheOldText) {
    const QString earlier = QStringLiteral("2026年12月21日 18:00:00 删除监控页程序〖/opt/工具/看门狗〗。");
    const QByteArray old = fileOf({QStringLiteral("其他程序写的第一行"), earlier});
    writeBytes(path, old);

    EXPECT_EQ(log.openAtStart(), QStringLiteral("其他程序写的第一行\n") + earlier + "\n");
    EXPECT_EQ(readBytes(path), old + fileOf({startLine}));
}

TEST_F(EventLogTest, StartOnAnEmptyExistingFileWritesNoHeader) {
    writeBytes(path, {});

    EXPECT_EQ(log.openAtStart(), QString());
    EXPECT_EQ(readBytes(path), fileOf({startLine}));
}

TEST_F(EventLogTest, EachAppendIsOnDiskAtOnce) {
    log.openAtStart();
    log.append(QStringLiteral(" 刷新进程..."));
    EXPECT_EQ(readBytes(path), fileOf({header, QString(), startLine, refreshLine}));

    log.append(QStringLiteral(" 用户取消文件拷贝..."));
    EXPECT_TRUE(
        readBytes(path).endsWith(fileOf({refreshLine, QStringLiteral("2026年12月22日 9:05:07 用户取消文件拷贝...")})));
    EXPECT_TRUE(log.isOpen());
}

TEST_F(EventLogTest, AppendAfterCloseReopensTheFile) {
    log.openAtStart();
    log.close();
    log.close(); // closing a closed log is harmless
    EXPECT_FALSE(log.isOpen());

    log.append(QStringLiteral(" 刷新进程..."));
    EXPECT_TRUE(log.isOpen());
    EXPECT_EQ(readBytes(path), fileOf({header, QString(), startLine, refreshLine}));
}

TEST_F(EventLogTest, EmptyingLeavesHeaderAndEmptyLineThenTheNextLineFollows) {
    log.openAtStart();
    log.append(QStringLiteral(" 刷新进程..."));

    log.empty();
    EXPECT_EQ(readBytes(path), fileOf({header, QString()}));
    EXPECT_TRUE(log.isOpen());

    log.append(QStringLiteral(" 刷新进程..."));
    EXPECT_EQ(readBytes(path), fileOf({header, QString(), refreshLine}));
}

TEST_F(EventLogTest, CloseAtExitAppendsTheCloseLineAndCloses) {
    log.openAtStart();
    log.closeAtExit();

    EXPECT_EQ(readBytes(path), fileOf({header, QString(), startLine, closeLine}));
    EXPECT_FALSE(log.isOpen());
}

TEST_F(EventLogTest, CleanOnExitLeavesHeaderEmptyLineAndCloseLine) {
    log.openAtStart();
    log.append(QStringLiteral(" 刷新进程..."));

    log.empty();
    log.closeAtExit();

    EXPECT_EQ(readBytes(path), fileOf({header, QString(), closeLine}));
    EXPECT_FALSE(log.isOpen());
}

TEST_F(EventLogTest, ChineseNamesAreWrittenInGbkBetweenTheBrackets) {
    log.openAtStart();
    log.append(QStringLiteral(" 杀掉进程页进程〖记事本〗。"));

    // 〖 记 事 本 〗 in code page 936.
    EXPECT_TRUE(readBytes(path).endsWith("\xA1\xBC\xBC\xC7\xCA\xC2\xB1\xBE\xA1\xBD\xA1\xA3\r\n"));
}

TEST_F(EventLogTest, ChineseNamesComeBackUnchanged) {
    const QString names[] = {
        QStringLiteral(" 拷贝文件〖/home/用户/源/程序.bin〗到〖/opt/目标/程序.bin〗成功！"),
        QStringLiteral(" 运行程序〖/usr/local/bin/计算器 二号〗。"),
        QStringLiteral(" 删除文件〖/tmp/𠀀字.txt〗成功！"), // outside GBK: kept through GB18030
    };
    log.openAtStart();
    for (const auto& message : names) {
        log.append(message);
        EXPECT_TRUE(text::fromGbk(readBytes(path)).endsWith(message + "\r\n")) << message.toStdString();
    }
}

// A name that cannot be a log file fails for every user, root included.
TEST_F(EventLogTest, AFolderInPlaceOfTheLogFailsAndLeavesItClosed) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logo.txt")));

    EXPECT_THROW(log.openAtStart(), OsError);
    EXPECT_FALSE(log.isOpen());
    EXPECT_THROW(log.append(QStringLiteral(" 刷新进程...")), OsError);
    EXPECT_FALSE(log.isOpen());
    EXPECT_THROW(log.empty(), OsError);
    EXPECT_FALSE(log.isOpen());
    EXPECT_THROW(log.closeAtExit(), OsError);
    EXPECT_FALSE(log.isOpen());
    log.close();
}

TEST_F(EventLogTest, AFirstStartThatCannotCreateTheFileFails) {
    EventLog elsewhere(systemOs(), dir.filePath(QStringLiteral("missing/logo.txt")));

    EXPECT_THROW(elsewhere.openAtStart(), OsError);
    EXPECT_FALSE(elsewhere.isOpen());
}

TEST_F(EventLogTest, AppendNeverCreatesAMissingFile) {
    log.openAtStart();
    log.close();
    ASSERT_TRUE(QFile::remove(path));

    EXPECT_THROW(log.append(QStringLiteral(" 刷新进程...")), OsError);
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_THROW(log.reopen(), OsError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(EventLogTest, AReadOnlyLogLosesTheLine) {
    log.openAtStart();
    log.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (QFile probe(path); probe.open(QIODevice::Append))
        GTEST_SKIP() << "this user writes read-only files";
    const QByteArray before = readBytes(path);

    EXPECT_THROW(log.append(QStringLiteral(" 刷新进程...")), OsError);
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(readBytes(path), before);
}

} // namespace
} // namespace tarvonel
