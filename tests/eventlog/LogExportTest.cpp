/*
 * Checks the log export on real files in a temporary folder that each test gets anew. exportLength
 * works out a byte count from what was last read and what the file holds now, and exportLog copies
 * a given number of bytes from the start of the live log to a target. Results are compared as raw
 * bytes, so no text decoding can hide a changed one.
 */
#include "eventlog/LogExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FileBytes.h"

namespace tarvonel {
namespace {

using platform::systemOs;

class LogExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBytes(livePath, liveBytes);
    }

    // Must stay declared before livePath, whose initializer calls it: members are initialized in
    // declaration order. Its destructor removes the folder with whatever a test left there.
    QTemporaryDir dir;
    QString livePath = dir.filePath(QStringLiteral("logo.txt"));
    QByteArray liveBytes = "live log\r\n";
};

TEST_F(LogExportTest, WritesTheLogsBytesUnchanged) {
    // 〖记事本〗 in code page 936, a lone CR and bytes that are no text: all kept as they are.
    const QByteArray log("---tarvonel\xC8\xD5\xD6\xBE\xCE\xC4\xB5\xB5---\r\n"
                         "\r\n"
                         "\xA1\xBC\xBC\xC7\xCA\xC2\xB1\xBE\xA1\xBD\r\n"
                         "a\rb\xFF\x80\r\n");
    writeBytes(livePath, log);
    const QString target = dir.filePath(QStringLiteral("导出.txt"));
    writeBytes(target, QByteArray(4096, 'x')); // longer than the export: nothing of it may remain

    exportLog(systemOs(), target, livePath, log.size());

    EXPECT_EQ(readBytes(target), log);
    EXPECT_EQ(readBytes(livePath), log);
}

TEST_F(LogExportTest, CopiesUpToTheLengthAskedFor) {
    writeBytes(livePath, "read at the reload\r\nappended since\r\n");
    const QString target = dir.filePath(QStringLiteral("out.txt"));

    // The first line is 18 characters plus CR LF, so 20 bytes end exactly at its line end.
    exportLog(systemOs(), target, livePath, 20);
    EXPECT_EQ(readBytes(target), QByteArray("read at the reload\r\n"));
}

// Many pieces: the stream must join them in order, with nothing lost or doubled at their seams.
TEST_F(LogExportTest, ALargeLogComesOutWhole) {
    QByteArray log;
    // Stops after the first whole line that reaches 5,243,003 bytes. The number in each line makes
    // a lost, doubled or swapped piece show up in the comparison.
    for (int i = 0; log.size() < 5 * 1024 * 1024 + 123; ++i)
        log += "2026年12月22日 9:05:07 刷新进程... " + QByteArray::number(i) + "\r\n";
    writeBytes(livePath, log);
    const QString target = dir.filePath(QStringLiteral("big.txt"));

    exportLog(systemOs(), target, livePath, log.size());
    EXPECT_EQ(readBytes(target), log);
}

TEST_F(LogExportTest, ALogShorterThanAskedFailsAndLeavesTheTarget) {
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    writeBytes(target, "earlier export");

    // The live log holds 10 bytes and 11 are asked for.
    EXPECT_THROW(exportLog(systemOs(), target, livePath, liveBytes.size() + 1), OsError);
    EXPECT_EQ(readBytes(target), QByteArray("earlier export"));
    // The two are logo.txt and out.txt; QDir::Hidden makes a leftover with a leading dot count as
    // well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

TEST_F(LogExportTest, NothingAskedForGivesAnEmptyFile) {
    const QString target = dir.filePath(QStringLiteral("empty.txt"));
    exportLog(systemOs(), target, livePath, 0);
    // Checked apart from the bytes, because empty content alone would not prove that a file was
    // created.
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(readBytes(target), QByteArray());
}

TEST_F(LogExportTest, AFileOfTheSameNameInAnotherFolderIsNotTheLog) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("saved")));
    const QString target = dir.filePath(QStringLiteral("saved/logo.txt"));

    exportLog(systemOs(), target, livePath, liveBytes.size());
    EXPECT_EQ(readBytes(target), liveBytes);
}

TEST_F(LogExportTest, RefusesTheLiveLogUnderAnyName) {
    // The folder has to exist, or the path through "sub/.." would not resolve to the live log.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(livePath, dir.filePath(QStringLiteral("link.txt"))));
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("folder-link"))));
    const QString names[] = {
        livePath,
        dir.filePath(QStringLiteral("link.txt")),
        dir.filePath(QStringLiteral("sub/../logo.txt")),
        dir.filePath(QStringLiteral("folder-link/logo.txt")),
        dir.filePath(QStringLiteral("./logo.txt")),
    };
    for (const auto& target : names) {
        EXPECT_THROW(exportLog(systemOs(), target, livePath, liveBytes.size()), Error) << target.toStdString();
        EXPECT_EQ(readBytes(livePath), liveBytes);
    }
    // The link must still be a link: replacing it with a regular file would leave the live log's
    // bytes intact and pass the checks above.
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("link.txt"))).symLinkTarget().isEmpty());
}

// While the log is missing, writing its name would still make the export the live log.
TEST_F(LogExportTest, RefusesTheLogsNameWhileTheLogIsMissing) {
    ASSERT_TRUE(QFile::remove(livePath));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    // With no file left to identify, the refusal has to come from the path, even when it is
    // spelled through another folder.
    EXPECT_THROW(exportLog(systemOs(), dir.filePath(QStringLiteral("sub/../logo.txt")), livePath, 0), Error);
    EXPECT_FALSE(QFile::exists(livePath));
}

TEST_F(LogExportTest, AnUnwritableTargetFails) {
    // The target's folder does not exist, so this fails whatever the user's permissions are.
    EXPECT_THROW(exportLog(systemOs(), dir.filePath(QStringLiteral("missing/out.txt")), livePath, liveBytes.size()),
                 OsError);
}

// The export covers what the page's last reload read; a file that is no longer that one is taken whole.
TEST_F(LogExportTest, TheLengthFollowsTheLastReload) {
    const auto identity = systemOs().fileIdentity(livePath).value();
    // The 10 live bytes grown to 16 still give 10, a file cut to 3 gives 3, and a different file
    // gives its full 12 although only 4 were read before. The replacing case has to stay last,
    // since after it the path no longer has the identity taken above.
    const struct {
        const char* name;
        std::optional<LogReader::ReadExtent> lastRead;
        QByteArray fileNow;
        bool replaced;
        std::int64_t expected;
    } cases[] = {
        {"never reloaded", std::nullopt, liveBytes, false, 0},
        {"grown since", LogReader::ReadExtent{identity, liveBytes.size()}, liveBytes + "more\r\n", false,
         liveBytes.size()},
        {"unchanged", LogReader::ReadExtent{identity, liveBytes.size()}, liveBytes, false, liveBytes.size()},
        {"cut shorter", LogReader::ReadExtent{identity, liveBytes.size()}, "x\r\n", false, 3},
        {"another file now", LogReader::ReadExtent{identity, 4}, "other file\r\n", true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.replaced) {
            // Written while the old file still exists, so the two cannot share an inode; a file
            // created after the removal could be given the old one again.
            writeBytes(livePath + ".new", c.fileNow);
            ASSERT_TRUE(QFile::remove(livePath));
            ASSERT_TRUE(QFile::rename(livePath + ".new", livePath));
        } else {
            writeBytes(livePath, c.fileNow); // in place: the same file
        }
        EXPECT_EQ(exportLength(systemOs(), livePath, c.lastRead), c.expected);
    }
    ASSERT_TRUE(QFile::remove(livePath));
    // A missing log counts as length 0 instead of raising an error.
    EXPECT_EQ(exportLength(systemOs(), livePath, LogReader::ReadExtent{identity, 4}), 0);
}

} // namespace
} // namespace tarvonel
