#include "eventlog/LogExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/FileBytes.h"

namespace tarvonel {
namespace {

using platform::systemOs;


TEST(LinesOf, SplitsOnNewlinesAndAFinalNewlineEndsTheLastLine) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
        {"---tarvonel日志文档---\n\n启动\n", {"---tarvonel日志文档---", "", "启动"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text), c.lines) << c.text.toStdString();
}

class LogExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBytes(livePath, liveBytes);
    }

    QTemporaryDir dir;
    QString livePath = dir.filePath(QStringLiteral("logo.txt"));
    QByteArray liveBytes = "live log\r\n";
};

TEST_F(LogExportTest, WritesEachLineWithCrLfInGbk) {
    const QString target = dir.filePath(QStringLiteral("导出.txt"));
    writeBytes(target, QByteArray(4096, 'x')); // longer than the export: nothing of it may remain

    exportLog(systemOs(), target, {QStringLiteral("---tarvonel日志文档---"), QString(), QStringLiteral("〖记事本〗")},
              livePath);

    EXPECT_EQ(readBytes(target), QByteArray("---tarvonel\xC8\xD5\xD6\xBE\xCE\xC4\xB5\xB5---\r\n"
                                            "\r\n"
                                            "\xA1\xBC\xBC\xC7\xCA\xC2\xB1\xBE\xA1\xBD\r\n"));
    EXPECT_EQ(readBytes(livePath), liveBytes);
}

TEST_F(LogExportTest, NoLinesGiveAnEmptyFile) {
    const QString target = dir.filePath(QStringLiteral("empty.txt"));
    exportLog(systemOs(), target, {}, livePath);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(readBytes(target), QByteArray());
}

TEST_F(LogExportTest, AFileOfTheSameNameInAnotherFolderIsNotTheLog) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("saved")));
    const QString target = dir.filePath(QStringLiteral("saved/logo.txt"));

    exportLog(systemOs(), target, {QStringLiteral("a")}, livePath);
    EXPECT_EQ(readBytes(target), QByteArray("a\r\n"));
}

TEST_F(LogExportTest, RefusesTheLiveLogUnderAnyName) {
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
        EXPECT_THROW(exportLog(systemOs(), target, {QStringLiteral("exported")}, livePath), Error)
            << target.toStdString();
        EXPECT_EQ(readBytes(livePath), liveBytes);
    }
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("link.txt"))).symLinkTarget().isEmpty());
}

// While the log is missing, writing its name would still make the export the live log.
TEST_F(LogExportTest, RefusesTheLogsNameWhileTheLogIsMissing) {
    ASSERT_TRUE(QFile::remove(livePath));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    EXPECT_THROW(exportLog(systemOs(), dir.filePath(QStringLiteral("sub/../logo.txt")), {}, livePath), Error);
    EXPECT_FALSE(QFile::exists(livePath));
}

TEST_F(LogExportTest, AnUnwritableTargetFails) {
    EXPECT_THROW(
        exportLog(systemOs(), dir.filePath(QStringLiteral("missing/out.txt")), {QStringLiteral("a")}, livePath),
        OsError);
}

} // namespace
} // namespace tarvonel
