#include "eventlog/LogReader.h"

#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "support/FileBytes.h"

namespace tarvonel {
namespace {

using platform::systemOs;

// Rewrites the file in place: same inode.
void rewrite(const QString& path, const QByteArray& bytes) { writeBytes(path, bytes); }

// Puts another file under the name, as an editor saving a copy would: a new inode.
void replace(const QString& path, const QByteArray& bytes) {
    const QString other = path + ".new";
    // Written while the old file still exists, so the two cannot share an inode number.
    rewrite(other, bytes);
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
}

QByteArray gbk(const char* utf8) {
    return text::toGbk(QString::fromUtf8(utf8));
}

class LogReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    LogReader::Update reload() {
        // EXPECT, because gtest's ASSERT macros return void and cannot be used here; a missing
        // value fails the test and goes on as an empty update. Tests that expect no value call
        // reader.reload() directly.
        auto update = reader.reload();
        EXPECT_TRUE(update.has_value());
        return update.value_or(LogReader::Update{});
    }

    // Declaration order matters: path is built from dir, and reader from path.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logo.txt"));
    LogReader reader{systemOs(), path};
};

TEST_F(LogReaderTest, AMissingFileGivesNothingAndIsReadWholeOnceItAppears) {
    EXPECT_EQ(reader.reload(), std::nullopt);

    rewrite(path, gbk("---tarvonel日志文档---\r\n\r\n"));
    const auto update = reload();
    EXPECT_TRUE(update.wholeFile);
    EXPECT_EQ(update.text, QStringLiteral("---tarvonel日志文档---\n\n"));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(reader.reload(), std::nullopt);
}

TEST_F(LogReaderTest, AGrownFileGivesOnlyTheNewLines) {
    rewrite(path, gbk("2026年12月22日 9:05:07 启动〖tarvonel〗。\r\n"));
    EXPECT_TRUE(reload().wholeFile);

    appendBytes(path, gbk("2026年12月22日 9:05:08 刷新进程...\r\n"));
    auto update = reload();
    EXPECT_FALSE(update.wholeFile);
    EXPECT_EQ(update.text, QStringLiteral("2026年12月22日 9:05:08 刷新进程...\n"));

    // An unchanged file still gives an update, an empty one, unlike a missing file, which gives
    // none.
    update = reload(); // unchanged
    EXPECT_FALSE(update.wholeFile);
    EXPECT_EQ(update.text, QString());
}

// An edit made in place, far before the old end, in a file that then grew: the shown part is
// read again, not only the new bytes.
TEST_F(LogReaderTest, AnEditFarBeforeTheOldEndIsNoticed) {
    QByteArray lines;
    for (int i = 0; i < 2000; ++i)
        lines += gbk("2026年12月22日 9:05:07 刷新进程...\r\n");
    const struct {
        const char* name;
        qsizetype at;
        QByteArray bytes;
    } edits[] = {
        {"at the start", 0, "X"},
        {"in the middle", lines.size() / 2, "X"},
        {"2 KB before the end", lines.size() - 2048, "X"},
        {"a longer line inserted", lines.size() - 4000, "inserted\r\n"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        rewrite(path, lines);
        reader.reset();
        reload();
        {
            // The block closes the file, and so flushes the edit, before the append below.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(edit.at));
            // A one-byte edit replaces the byte at that place and keeps the size; the longer one
            // pushes the rest back, so 72000 bytes become 72010.
            const QByteArray rest = lines.mid(edit.at + (edit.bytes.size() == 1 ? 1 : 0));
            ASSERT_EQ(file.write(edit.bytes + rest), edit.bytes.size() + rest.size());
        }
        appendBytes(path, "new\r\n");

        const auto update = reload();
        EXPECT_TRUE(update.wholeFile);
        EXPECT_TRUE(update.text.endsWith(QStringLiteral("new\n")));
        // Trimmed because "inserted\r\n" comes back with a plain "\n". "X" occurs nowhere in the
        // original lines, so finding it proves the edit was read.
        EXPECT_TRUE(update.text.contains(QString::fromLatin1(edit.bytes).trimmed()));
    }
}

// Lines another program appends are appended to the page like the program's own.
TEST_F(LogReaderTest, LinesAppendedByAnotherProgramAreReadAlone) {
    rewrite(path, gbk("---tarvonel日志文档---\r\n\r\n"));
    reload();
    for (int i = 0; i < 3; ++i) {
        reload(); // nothing new: the check of the shown part must survive an empty read
        appendBytes(path, gbk("别的程序写的一行\r\n"));
        const auto update = reload();
        EXPECT_FALSE(update.wholeFile);
        EXPECT_EQ(update.text, QStringLiteral("别的程序写的一行\n"));
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(const QString&)> change;
    const char* expected;
};

TEST_F(LogReaderTest, AFileThatDidNotJustGrowIsReadWhole) {
    const QByteArray original = gbk("---tarvonel日志文档---\r\n\r\n2026年12月22日 9:05:07 启动〖tarvonel〗。\r\n");
    // Each case defeats a simpler test for growth: the same size with one digit changed, a longer
    // file whose earlier text differs, or a new file that begins with exactly the old bytes.
    // Truncating to nothing must give an empty whole-file update, not a missing value.
    const ChangeCase cases[] = {
        {"emptied", [](const QString& p) { rewrite(p, gbk("---tarvonel日志文档---\r\n\r\n")); },
         "---tarvonel日志文档---\n\n"},
        {"truncated to nothing", [](const QString& p) { rewrite(p, {}); }, ""},
        {"rewritten to the same size",
         [](const QString& p) {
             rewrite(p, gbk("---tarvonel日志文档---\r\n\r\n2026年12月23日 9:05:07 启动〖tarvonel〗。\r\n"));
         },
         "---tarvonel日志文档---\n\n2026年12月23日 9:05:07 启动〖tarvonel〗。\n"},
        {"emptied and grown past the old end",
         [](const QString& p) {
             rewrite(p, gbk("---tarvonel日志文档---\r\n\r\n2026年12月23日 9:05:07 关闭〖tarvonel〗。\r\n"
                            "2026年12月23日 9:05:09 启动〖tarvonel〗。\r\n"));
         },
         "---tarvonel日志文档---\n\n2026年12月23日 9:05:07 关闭〖tarvonel〗。\n2026年12月23日 9:05:09 "
         "启动〖tarvonel〗。\n"},
        {"replaced by another file that holds the old text and more",
         [&original](const QString& p) { replace(p, original + gbk("另一个文件\r\n")); },
         "---tarvonel日志文档---\n\n2026年12月22日 9:05:07 启动〖tarvonel〗。\n另一个文件\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rewrite(path, original);
        // Forgets the previous case, so the change is measured against the original text alone.
        reader.reset();
        ASSERT_TRUE(reload().wholeFile);

        c.change(path);
        const auto update = reload();
        EXPECT_TRUE(update.wholeFile);
        EXPECT_EQ(update.text, QString::fromUtf8(c.expected));
    }
}

TEST_F(LogReaderTest, ResetMakesTheNextReloadWhole) {
    rewrite(path, "a\r\n");
    reload();
    appendBytes(path, "b\r\n");

    // Without this the reload would give only "b\n".
    reader.reset();
    const auto update = reload();
    EXPECT_TRUE(update.wholeFile);
    EXPECT_EQ(update.text, QStringLiteral("a\nb\n"));
}

// Every cut through two-byte characters and through CR LF: the pieces join to the right text.
TEST_F(LogReaderTest, AReloadBoundaryInsideACharacterOrALineEndIsHarmless) {
    const QString text = QStringLiteral("〖记事本〗5€\r\n第二行\r\n");
    const QByteArray bytes = text::toGbk(text);
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        reader.reset();
        rewrite(path, bytes.left(cut));
        const auto first = reload();
        appendBytes(path, bytes.mid(cut));
        const auto second = reload();

        EXPECT_FALSE(second.wholeFile);
        EXPECT_FALSE(first.text.contains(u'\r'));
        EXPECT_EQ(first.text + second.text, QStringLiteral("〖记事本〗5€\n第二行\n"));
    }
}

TEST_F(LogReaderTest, ALoneCarriageReturnIsKept) {
    rewrite(path, "a\rb\r");
    // The CR inside is followed by "b" and stays. The last one could be half of a line end, so it
    // waits; once "c" follows, it is given out at the start of the next update.
    EXPECT_EQ(reload().text, QStringLiteral("a\rb"));
    appendBytes(path, "c\r\n");
    EXPECT_EQ(reload().text, QStringLiteral("\rc\n"));
}

TEST_F(LogReaderTest, AFolderUnderTheNameCannotBeRead) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logo.txt")));
    // An unreadable path is an error, kept apart from the missing file that gives no value.
    EXPECT_THROW(reader.reload(), OsError);
}

} // namespace
} // namespace tarvonel
