#include "eventlog/EventLog.h"

#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ForkedTestBody.h"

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
        QStringLiteral(" 删除文件〖/tmp/5€字.txt〗成功！"), // the euro sign is the byte 0x80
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
    EXPECT_FALSE(log.append(QStringLiteral(" 刷新进程..."))); // lost alone, without an error
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.isWritable());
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

// Reopening for the log page never makes a file; the next line logged does.
TEST_F(EventLogTest, ReopenNeverCreatesAMissingFileTheNextLineDoes) {
    log.openAtStart();
    log.close();
    ASSERT_TRUE(QFile::remove(path));

    EXPECT_THROW(log.reopen(), OsError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(log.append(QStringLiteral(" 刷新进程...")));
    EXPECT_TRUE(log.isOpen());
    EXPECT_EQ(readBytes(path), fileOf({header, QString(), refreshLine}));
}

// What happens to logo.txt while the log holds it open, the way editors and users do it. The
// old file stays reachable through a second name, to see that nothing more went into it.
struct WhileOpen {
    const char* name;
    std::function<void(const QString& path, const QString& dir)> happen;
    QByteArray leftAtThePath; // before the next line: the header comes from the log itself
    bool logGivesTheHeader;
};

void renameOver(const QString& path, const QString& dir, const QByteArray& bytes) {
    const QString saved = dir + QStringLiteral("/logo.txt.saving");
    writeBytes(saved, bytes);
    ASSERT_EQ(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()), 0);
}

TEST_F(EventLogTest, TheLogFollowsItsFileWhenItIsReplacedOrDeletedWhileOpen) {
    const QByteArray edited = fileOf({header, QString(), QStringLiteral("用户在编辑器里留下的一行")});
    const WhileOpen cases[] = {
        {"renamed over by an edited copy",
         [&](const QString& path, const QString& dir) { renameOver(path, dir, edited); }, edited, false},
        {"renamed over by an empty file",
         [](const QString& path, const QString& dir) { renameOver(path, dir, {}); },
         {},
         true},
        {"deleted", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); }, {}, true},
        {"moved away",
         [](const QString& path, const QString& dir) { ASSERT_TRUE(QFile::rename(path, dir + "/logo.bak")); },
         {},
         true},
    };
    for (const WhileOpen& change : cases) {
        SCOPED_TRACE(change.name);
        QTemporaryDir folder;
        const QString logPath = folder.filePath(QStringLiteral("logo.txt"));
        const QString oldName = folder.filePath(QStringLiteral("old-logo"));
        EventLog open(systemOs(), logPath, [] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); });
        open.openAtStart();
        ASSERT_TRUE(open.isOpen());
        ASSERT_EQ(::link(QFile::encodeName(logPath).constData(), QFile::encodeName(oldName).constData()), 0);
        const QByteArray old = readBytes(oldName);

        change.happen(logPath, folder.path());
        EXPECT_TRUE(open.append(QStringLiteral(" 刷新进程...")));
        open.closeAtExit();

        const QByteArray begun = change.logGivesTheHeader ? fileOf({header, QString()}) : QByteArray();
        EXPECT_EQ(readBytes(logPath), change.leftAtThePath + begun + fileOf({refreshLine, closeLine}));
        EXPECT_EQ(readBytes(oldName), old);
        EXPECT_TRUE(open.isWritable());
    }
}

TEST_F(EventLogTest, AReadOnlyLogLosesTheLine) {
    log.openAtStart();
    log.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (QFile probe(path); probe.open(QIODevice::Append))
        GTEST_SKIP() << "this user writes read-only files";
    const QByteArray before = readBytes(path);

    EXPECT_FALSE(log.append(QStringLiteral(" 刷新进程...")));
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(readBytes(path), before);
}

// What a refused line leaves: the file as it was, the caller told by the result and, once per
// change, by the callback.
struct Notices {
    QStringList seen;
    void attach(EventLog& log) {
        log.onWritableChanged([this](bool writable) { seen << (writable ? "writable" : "refused"); });
    }
    // For a child process's report: "" when told of the refusal once and of the mending once.
    std::string toldOnceEachWay() const {
        return seen == QStringList{"refused", "writable"} ? std::string() : "told " + seen.join(',').toStdString();
    }
};

// A child process's report: skipped when it could not set itself up, else nothing may have gone wrong.
void expectNothingWrong(const std::string& report) {
    if (report.rfind("skip:", 0) == 0)
        GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

// Root ignores file permissions, so the read-only log is tried as nobody, in a child process.
TEST_F(EventLogTest, AReadOnlyLogLosesEachLineAloneAndTellsOnceEachWay) {
    log.openAtStart();
    log.close();
    const QByteArray before = readBytes(path);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
    if (::geteuid() == 0) { // the log is then nobody's, so nobody may make it writable again
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), forked_body::unprivilegedUser, -1), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));

    const std::string report = forked_body::runUnprivileged([&]() -> std::string {
        if (QFile probe(path); probe.open(QIODevice::Append))
            return "skip: this user writes read-only files";
        EventLog asUser(systemOs(), path, [] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); });
        Notices notices;
        notices.attach(asUser);
        if (asUser.append(QStringLiteral(" 刷新进程...")) || asUser.append(QStringLiteral(" 第二行")))
            return "a refused line was reported as written";
        if (readBytes(path) != before)
            return "the refused lines changed the file";
        if (notices.seen != QStringList{"refused"})
            return "told " + notices.seen.join(',').toStdString();
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            return "cannot make the log writable again";
        if (!asUser.append(QStringLiteral(" 刷新进程...")) || !asUser.append(QStringLiteral(" 第二行")))
            return "a line was refused once the log could be written again";
        if (readBytes(path) != before + fileOf({refreshLine, QStringLiteral("2026年12月22日 9:05:07 第二行")}))
            return "the lines after the refusal are not as written";
        return notices.toldOnceEachWay();
    });
    expectNothingWrong(report);
}

// A full disk lets a write stop part way: without the cut-back, the cut line would be glued to
// the next one. A file size limit makes the same short write for any user.
TEST_F(EventLogTest, AShortWriteIsCutBackToWhereTheLineBegan) {
    log.openAtStart();
    const QByteArray before = readBytes(path);
    Notices notices;
    notices.attach(log);
    {
        FileSizeLimit limit(before.size() + 5); // room for five bytes of the next line
        EXPECT_FALSE(log.append(QStringLiteral(" 刷新进程...")));
    }
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(log.append(QStringLiteral(" 刷新进程...")));
    EXPECT_EQ(readBytes(path), before + fileOf({refreshLine}));
    EXPECT_EQ(notices.seen, (QStringList{"refused", "writable"}));
}

// The same on a real full file system: a small tmpfs of the test's own.
TEST_F(EventLogTest, AFullDiskLosesTheLineAndLeavesNoPartOfIt) {
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("small")));
    const std::string report = forked_body::runWithSmallFileSystem(mountPoint, "64k", [&]() -> std::string {
        const QString logPath = mountPoint + "/logo.txt";
        EventLog small(systemOs(), logPath, [] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); });
        Notices notices;
        notices.attach(small);
        small.openAtStart();
        // Fill every free block; what is left is the rest of the log's own last block, shorter than a line.
        const QString fillerPath = mountPoint + "/filler";
        {
            QFile filler(fillerPath);
            if (!filler.open(QIODevice::WriteOnly))
                return "cannot create the filler";
            const QByteArray block(512, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const QByteArray fullLine = fileOf({QStringLiteral("2026年12月22日 9:05:07 ") + QString(3000, u'长')});
        QByteArray before = readBytes(logPath);
        int refused = 0;
        for (int attempt = 0; attempt < 4 && refused == 0; ++attempt) {
            if (small.append(QChar(u' ') + QString(3000, u'长')))
                before += fullLine; // the line fit in the last block: fill it further
            else
                ++refused;
        }
        if (refused == 0)
            return "the full file system took every line";
        if (readBytes(logPath) != before)
            return "a part of the refused line stayed in the file";
        if (!QFile::remove(fillerPath))
            return "cannot remove the filler";
        if (!small.append(QStringLiteral(" 刷新进程...")))
            return "the line after the refusal was refused";
        if (readBytes(logPath) != before + fileOf({refreshLine}))
            return "the line after the refusal is not right after the earlier lines";
        return notices.toldOnceEachWay();
    });
    expectNothingWrong(report);
}

} // namespace
} // namespace tarvonel
