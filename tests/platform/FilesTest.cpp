#include "platform/Os.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FileSizeLimit.h"

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace tarvonel::platform {
namespace {

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
}

// Sets the modification time to a local date and time.
void setModified(const QString& path, int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const time_t when = std::mktime(&local);
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

class Files : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    Os& os = systemOs();
};

// ---- isExistingFile, folderExists ---------------------------------------------------------

TEST_F(Files, ExistingFileMeansARegularFileWithADosDate) {
    writeFile(path("plain.exe"), "x");
    writeFile(path("empty"), "");
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    ASSERT_TRUE(QFile::link(path("plain.exe"), path("link-to-file")));
    ASSERT_TRUE(QFile::link(path("folder"), path("link-to-folder")));
    ASSERT_TRUE(QFile::link(path("missing"), path("dangling-link")));
    struct Dated {
        const char* name;
        int year, month, day, hour, minute, second;
    };
    const Dated dates[] = {{"1975", 1975, 6, 15, 12, 0, 0},
                           {"first-dos-second", 1980, 1, 1, 0, 0, 0},
                           {"last-second-1979", 1979, 12, 31, 23, 59, 59},
                           {"last-dos-second", 2107, 12, 31, 23, 59, 59},
                           {"first-second-2108", 2108, 1, 1, 0, 0, 0},
                           {"2110", 2110, 3, 1, 12, 0, 0}};
    for (const Dated& d : dates) {
        writeFile(path(d.name), "dated");
        setModified(path(d.name), d.year, d.month, d.day, d.hour, d.minute, d.second);
    }

    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {path("plain.exe"), true},
        {path("empty"), true},
        {path("link-to-file"), true},
        {path("folder"), false},
        {path("link-to-folder"), false},
        {path("dangling-link"), false},
        {path("missing"), false},
        {QString(), false},
        {path("1975"), false},
        {path("first-dos-second"), true},
        {path("last-second-1979"), false},
        {path("last-dos-second"), true},
        {path("first-second-2108"), false},
        {path("2110"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(os.isExistingFile(c.path), c.expected);
    }
}

TEST_F(Files, FolderExistsOnlyForFolders) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    writeFile(path("file"), "x");
    ASSERT_TRUE(QFile::link(path("folder"), path("link-to-folder")));
    const struct {
        QString path;
        bool expected;
    } cases[] = {{path("folder"), true},
                 {path("link-to-folder"), true},
                 {path("file"), false},
                 {path("missing"), false},
                 {QString(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(os.folderExists(c.path), c.expected);
    }
}

TEST_F(Files, IdentityTellsAGrownFileFromAReplacedOne) {
    const QString log = path("log.txt");
    EXPECT_FALSE(os.fileIdentity(log).has_value());
    writeFile(log, "one\n");
    const FileIdentity first = os.fileIdentity(log).value();
    EXPECT_EQ(first.size, 4);

    os.openForAppend(log)->append("two\n");
    const FileIdentity grown = os.fileIdentity(log).value();
    EXPECT_TRUE(grown.sameFileAs(first));
    EXPECT_EQ(grown.size, 8);

    os.writeFileAtomically(log, "new\n");
    EXPECT_FALSE(os.fileIdentity(log).value().sameFileAs(first));
}

// ---- writeFileAtomically ------------------------------------------------------------------

TEST_F(Files, AtomicWriteCreatesANewFileAndNothingElse) {
    const char raw[] = "[Setup]\r\nPassWord=\r\n\0tail";
    const QByteArray bytes(raw, sizeof raw - 1);
    os.writeFileAtomically(path("PROC.INI"), bytes);
    EXPECT_EQ(readFile(path("PROC.INI")), bytes);
    EXPECT_EQ(entries(folder.path()), QStringList{"PROC.INI"});
}

TEST_F(Files, AtomicWriteGivesANewFileTheUmaskMode) {
    const mode_t previous = ::umask(027);
    os.writeFileAtomically(path("new"), "x");
    ::umask(previous);
    EXPECT_EQ(modeOf(path("new")), 0640u);
}

TEST_F(Files, AtomicReplaceKeepsModeAndLeavesNoTemporaryFile) {
    const QString target = path("PROC.INI");
    writeFile(target, "old content\n");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    QFile earlyReader(target);
    ASSERT_TRUE(earlyReader.open(QIODevice::ReadOnly));

    os.writeFileAtomically(target, "new");

    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(modeOf(target), 0604u);
    EXPECT_EQ(entries(folder.path()), QStringList{"PROC.INI"});
    // The new content arrived by rename: a reader of the old file still sees all of it.
    EXPECT_EQ(earlyReader.readAll(), "old content\n");
}

TEST_F(Files, AtomicWriteIntoAMissingFolderThrowsAndCreatesNothing) {
    EXPECT_THROW(os.writeFileAtomically(path("missing/PROC.INI"), "x"), OsError);
    EXPECT_TRUE(entries(folder.path()).isEmpty());
}

TEST_F(Files, AtomicWriteOverAFolderThrowsAndLeavesTheFolder) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("PROC.INI"));
    writeFile(path("PROC.INI/inside"), "kept");

    EXPECT_THROW(os.writeFileAtomically(path("PROC.INI"), "x"), OsError);

    EXPECT_TRUE(os.folderExists(path("PROC.INI")));
    EXPECT_EQ(readFile(path("PROC.INI/inside")), "kept");
    EXPECT_EQ(entries(folder.path()), QStringList{"PROC.INI"});
}

TEST_F(Files, FailedAtomicWriteKeepsTheOldContentAndNoTemporaryFile) {
    const QString target = path("PROC.INI");
    writeFile(target, "old content\n");
    const QByteArray tooLarge(64 * 1024, 'x');
    int code = 0;
    {
        FileSizeLimit limit(4096);
        try {
            os.writeFileAtomically(target, tooLarge);
        } catch (const OsError& error) {
            code = error.code();
        }
    }
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(readFile(target), "old content\n");
    EXPECT_EQ(entries(folder.path()), QStringList{"PROC.INI"});
}

// ---- appending ----------------------------------------------------------------------------

TEST_F(Files, OpenForAppendNeverCreates) {
    try {
        os.openForAppend(path("logo.txt"));
        ADD_FAILURE() << "opened a missing file";
    } catch (const OsError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    EXPECT_TRUE(entries(folder.path()).isEmpty());
}

TEST_F(Files, OpenForAppendKeepsWhatIsThere) {
    writeFile(path("logo.txt"), "old\n");
    os.openForAppend(path("logo.txt"))->append("new\n");
    EXPECT_EQ(readFile(path("logo.txt")), "old\nnew\n");
}

TEST_F(Files, CreateForAppendCreatesOrEmpties) {
    os.createForAppend(path("fresh.txt"))->append("a\n");
    EXPECT_EQ(readFile(path("fresh.txt")), "a\n");

    writeFile(path("used.txt"), "a long old line\n");
    auto file = os.createForAppend(path("used.txt"));
    EXPECT_EQ(readFile(path("used.txt")), "");
    file->append("b\n");
    EXPECT_EQ(readFile(path("used.txt")), "b\n");
}

TEST_F(Files, AppendLandsAtTheEndAfterAnotherWriter) {
    writeFile(path("logo.txt"), "");
    auto ours = os.openForAppend(path("logo.txt"));
    auto theirs = os.openForAppend(path("logo.txt"));
    ours->append("one\n");
    theirs->append("two\n");
    {
        QFile other(path("logo.txt"));
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("three\n");
    }
    ours->append("four\n");
    EXPECT_EQ(readFile(path("logo.txt")), "one\ntwo\nthree\nfour\n");
}

} // namespace
} // namespace tarvonel::platform
