/*
 * Checks the file operations behind Os on real files: what counts as a file or folder, how a file
 * is recognised again, whole-file writes and reads, and appending. The fixture gives each test a
 * temporary folder of its own, and the tests go through Os except where they pick the temporary
 * naming or need its prefix, which linux_detail offers. Small helpers built on Qt and plain system
 * calls prepare and inspect the files, so the results are not judged by the code under test. Many
 * tests end by listing the folder, since a leftover temporary file is as much a failure as wrong
 * content. The umask belongs to the whole process, so tests that change it put it back.
 */
#include "platform/Os.h"
#include "platform/linux/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <optional>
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

// Hidden and System bring in dot files, pipes and dangling links, so a leftover of any such kind
// is seen. The names come sorted, which is why longer expected lists are sorted before the
// comparison.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not the
// calling test, which carries on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A marker instead of an empty result, so that a file that cannot be opened is not taken for
    // an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

mode_t modeOf(const QString& path) {
    // Zeroed first, so a failed stat yields mode 0 besides the recorded failure. stat follows
    // links, so for a link this is the mode of its target.
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Drops the file type and keeps the permission and special bits: 0100640 becomes 0640.
    return info.st_mode & 07777;
}

// Sets the modification time to a local date and time.
void setModified(const QString& path, int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 15 June 1975 is stored as 75, 5, 15.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime find out whether summer time applied on that date.
    local.tm_isdst = -1;
    // The time may be negative: in a zone one hour ahead of UTC, local midnight on 1 January 1970
    // gives -3600.
    const time_t when = std::mktime(&local);
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

class Files : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    // A reference to the one Os object that systemOs hands out; the fixture does not own it.
    Os& os = systemOs();
};

// ---- isExistingFile, folderExists ---------------------------------------------------------

// Any regular file, whatever its date: files dated 1970 (mtime 0) are common.
TEST_F(Files, ExistingFileMeansARegularFileWhateverItsDate) {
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
    // The dates lie on both sides of the range a DOS time can hold, 1980 to 2107, and at its very
    // edges, so code that passed the date through that format would fail here.
    const Dated dates[] = {{"1970", 1970, 1, 1, 0, 0, 0},
                           {"1975", 1975, 6, 15, 12, 0, 0},
                           {"first-dos-second", 1980, 1, 1, 0, 0, 0},
                           {"last-second-1979", 1979, 12, 31, 23, 59, 59},
                           {"last-dos-second", 2107, 12, 31, 23, 59, 59},
                           {"first-second-2108", 2108, 1, 1, 0, 0, 0},
                           {"2110", 2110, 3, 1, 12, 0, 0}};
    for (const Dated& d : dates) {
        writeFile(path(d.name), "dated");
        setModified(path(d.name), d.year, d.month, d.day, d.hour, d.minute, d.second);
    }

    // Links are judged by what they lead to: one to a file counts, while one to a folder or to
    // nothing does not.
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
        {path("1970"), true},
        {path("1975"), true},
        {path("first-dos-second"), true},
        {path("last-second-1979"), true},
        {path("last-dos-second"), true},
        {path("first-second-2108"), true},
        {path("2110"), true},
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
    // value() throws when there is no identity, which fails the test at this point instead of
    // comparing nothing.
    const FileIdentity first = os.fileIdentity(log).value();
    EXPECT_EQ(first.size, 4);

    // The temporary handle closes at the end of the statement. The file grows in place from 4 to 8
    // bytes and stays the same file.
    os.openForAppend(log)->append("two\n");
    const FileIdentity grown = os.fileIdentity(log).value();
    EXPECT_TRUE(grown.sameFileAs(first));
    EXPECT_EQ(grown.size, 8);

    // The new content is 4 bytes long, just like the first, so size alone could not tell the files
    // apart; replacing the file has to change its identity.
    os.writeFileAtomically(log, "new\n");
    EXPECT_FALSE(os.fileIdentity(log).value().sameFileAs(first));
}

// ---- writeFileAtomically ------------------------------------------------------------------

TEST_F(Files, AtomicWriteCreatesANewFileAndNothingElse) {
    const char raw[] = "[Setup]\r\nPassWord=\r\n\0tail";
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    // Subtracting 1 drops the closing zero the compiler adds, which leaves 25 bytes.
    const QByteArray bytes(raw, sizeof raw - 1);
    os.writeFileAtomically(path("PROC.INI"), bytes);
    EXPECT_EQ(readFile(path("PROC.INI")), bytes);
    EXPECT_EQ(entries(folder.path()), QStringList{"PROC.INI"});
}

TEST_F(Files, AtomicWriteGivesANewFileTheUmaskMode) {
    // 0666 without the bits 027 is 0640, a mode the common mask 022 would not give.
    const mode_t previous = ::umask(027);
    os.writeFileAtomically(path("new"), "x");
    ::umask(previous);
    EXPECT_EQ(modeOf(path("new")), 0640u);
}

TEST_F(Files, AtomicReplaceKeepsModeAndLeavesNoTemporaryFile) {
    const QString target = path("PROC.INI");
    writeFile(target, "old content\n");
    // Under the common mask 022 a new file would get 0644, so 0604 can be found afterwards only if
    // the old mode was carried over.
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
    // Content inside the folder shows whether it was kept, and not removed and made anew.
    writeFile(path("PROC.INI/inside"), "kept");

    EXPECT_THROW(os.writeFileAtomically(path("PROC.INI"), "x"), OsError);

    EXPECT_TRUE(os.folderExists(path("PROC.INI")));
    EXPECT_EQ(readFile(path("PROC.INI/inside")), "kept");
    EXPECT_EQ(entries(folder.path()), QStringList{"PROC.INI"});
}

TEST_F(Files, FailedAtomicWriteKeepsTheOldContentAndNoTemporaryFile) {
    const QString target = path("PROC.INI");
    writeFile(target, "old content\n");
    // 65536 bytes against a limit of 4096, so the write fails with part of the new content already
    // accepted.
    const QByteArray tooLarge(64 * 1024, 'x');
    // Stays 0 if the write does not throw, and the comparison with EFBIG then fails.
    int code = 0;
    {
        // Confined to this block, so that the checks and GoogleTest's own output come after the
        // limit's lifetime.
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

TEST_F(Files, SettingsFileIsWrittenForItsOwnerAlone) {
    const mode_t previous = ::umask(022);
    const struct {
        const char* what;
        // Without a value, no file exists before the write.
        std::optional<mode_t> existing;
        FileAccess access;
        mode_t expected;
    } cases[] = {
        {"new, for the owner alone", std::nullopt, FileAccess::OwnerOnly, 0600},
        {"readable by all before", 0644, FileAccess::OwnerOnly, 0600},
        {"group could write before", 0660, FileAccess::OwnerOnly, 0600},
        {"the owner's stricter choice", 0600, FileAccess::OwnerOnly, 0600},
        {"new, as the umask says", std::nullopt, FileAccess::AsUmask, 0644},
        {"keeps what it had", 0640, FileAccess::AsUmask, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = path("PROC.INI");
        QFile::remove(target);
        if (c.existing) {
            writeFile(target, "old");
            // Set with chmod because creation is subject to the mask: under 022 a file asked for
            // with 0660 would get 0640.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *c.existing), 0);
        }
        os.writeFileAtomically(target, "new", c.access);
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(modeOf(target), c.expected);
    }
    ::umask(previous);
}

// The longest names a file may have, for a destination, a report or an export: the new file's
// name must not grow with the target's.
TEST_F(Files, TargetWithTheLongestNameIsWrittenAndCopied) {
    using linux_detail::TemporaryName;
    // Linux limits a name to 255 bytes, not characters, so both names reach the limit: 255 times
    // one byte and 85 times three. A temporary name formed by adding to either of them would be
    // refused.
    const QString ascii(255, u'n');
    const QString chinese(85, QChar(0x540D)); // "名", three bytes each
    // Holds only if file names are encoded as UTF-8; in another encoding the second name would not
    // test the limit.
    ASSERT_EQ(QFile::encodeName(chinese).size(), 255);
    writeFile(path("source"), "copied");
    for (const QString& name : {ascii, chinese}) {
        for (const TemporaryName naming : {TemporaryName::NoneWherePossible, TemporaryName::Hidden}) {
            SCOPED_TRACE(name.left(1).toStdString() + (naming == TemporaryName::Hidden ? ", hidden" : ", unnamed"));
            linux_detail::writeReplacing(path(name), "written", FileAccess::AsUmask, naming);
            EXPECT_EQ(readFile(path(name)), "written");
            linux_detail::copyReplacing(path("source"), path(name), naming);
            EXPECT_EQ(readFile(path(name)), "copied");
            // Both lists are sorted because the place of "source" depends on the name: it comes
            // after the letters n but before the Chinese characters.
            QStringList left = entries(folder.path());
            QStringList expected{name, "source"};
            left.sort();
            expected.sort();
            EXPECT_EQ(left, expected);
            // The next naming has to start without a target, so that creating a file is tested as
            // well as replacing one.
            QFile::remove(path(name));
        }
    }
}

TEST_F(Files, LinkOfTheUsersOwnIsFollowedAndStays) {
    writeFile(path("real.ini"), "old");
    ASSERT_TRUE(QFile::link(path("real.ini"), path("PROC.INI")));
    os.writeFileAtomically(path("PROC.INI"), "new", FileAccess::OwnerOnly);
    // Had the write replaced the link itself, PROC.INI would now be a plain file and real.ini
    // would still hold the old text.
    EXPECT_EQ(QFileInfo(path("PROC.INI")).symLinkTarget(), path("real.ini"));
    EXPECT_EQ(readFile(path("real.ini")), "new");
    EXPECT_EQ(os.readWholeFile(path("PROC.INI")), QByteArray("new"));
}

// What a crash leaves for a target is removed by the next write of that target; nothing else is.
TEST_F(Files, NextWriteRemovesWhatACrashLeftForThatTargetOnly) {
    const QByteArray prefix = linux_detail::temporaryPrefix("PROC.INI");
    // Equal lengths for a name of 8 bytes and one of 255 show that the prefix does not grow with
    // the target's name.
    EXPECT_EQ(prefix.size(), linux_detail::temporaryPrefix(QByteArray(255, 'n')).size());
    // The one entry that must go: this target's prefix, six more characters, and a plain file with
    // a single name.
    const QString left = QFile::decodeName(prefix + "k3x9q2");
    const QString anotherTarget = QFile::decodeName(linux_detail::temporaryPrefix("logo.txt") + "k3x9q2");
    const QString linked = QFile::decodeName(prefix + "linked");
    const QString link = QFile::decodeName(prefix + "a-link");
    const QString longer = QFile::decodeName(prefix + "k3x9q2z");
    writeFile(path(left), "half of a settings file");
    writeFile(path(anotherTarget), "another target's");
    writeFile(path("kept.txt"), "a file with a second name");
    // A hard link gives the file two names. The entry fits the pattern of a leftover, yet it is a
    // second name of kept.txt and has to stay.
    ASSERT_EQ(::link(QFile::encodeName(path("kept.txt")).constData(), QFile::encodeName(path(linked)).constData()), 0);
    ASSERT_TRUE(QFile::link(path("kept.txt"), path(link)));
    // Seven characters follow the prefix instead of six, so the name does not fit and the file
    // stays.
    writeFile(path(longer), "not a name the program makes");

    os.writeFileAtomically(path("PROC.INI"), "new");

    EXPECT_EQ(readFile(path("PROC.INI")), "new");
    // Everything made above except the leftover, plus the target itself.
    QStringList expected{"PROC.INI", anotherTarget, "kept.txt", linked, link, longer};
    expected.sort();
    EXPECT_EQ(entries(folder.path()), expected);
}

TEST_F(Files, WholeFileIsReadOrRefusedNeverWaitedFor) {
    writeFile(path("PROC.INI"), "[Safe]\r\n");
    writeFile(path("empty"), "");
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    // A plain open of a pipe for reading waits until someone opens it for writing, and nobody does
    // here, so code that waited would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const struct {
        QString path;
        // An empty file gives a value holding no bytes, a missing one gives no value, and the two
        // must not be confused.
        std::optional<QByteArray> expected; // nothing: none there
        int error;                          // when refused
    } cases[] = {
        {path("PROC.INI"), QByteArray("[Safe]\r\n"), 0},
        {path("empty"), QByteArray(), 0},
        {path("missing"), std::nullopt, 0},
        {path("missing-folder/PROC.INI"), std::nullopt, 0},
        {path("folder"), std::nullopt, EISDIR},
        {path("pipe"), std::nullopt, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            EXPECT_EQ(os.readWholeFile(c.path), c.expected);
            // Reached only when nothing was thrown, so a case that expects a refusal fails here.
            // The other way round, an unexpected error fails in the handler, where c.error is 0.
            EXPECT_EQ(c.error, 0);
        } catch (const OsError& error) {
            EXPECT_EQ(error.code(), c.error);
        }
    }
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
    // Read before anything is appended: the old content must go when the file is opened, not with
    // the first append.
    EXPECT_EQ(readFile(path("used.txt")), "");
    file->append("b\n");
    // The handle is still open, so the appended bytes must have reached the file without waiting
    // for it to close.
    EXPECT_EQ(readFile(path("used.txt")), "b\n");
}

TEST_F(Files, AppendLandsAtTheEndAfterAnotherWriter) {
    writeFile(path("logo.txt"), "");
    // Both handles are opened while the file is empty, so neither can know from its opening where
    // the end will be later.
    auto ours = os.openForAppend(path("logo.txt"));
    auto theirs = os.openForAppend(path("logo.txt"));
    ours->append("one\n");
    theirs->append("two\n");
    {
        // The inner block closes this file before the next append. QFile buffers its writes, so
        // without that "three" could reach the file after "four".
        QFile other(path("logo.txt"));
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("three\n");
    }
    // The first append by this handle ended at byte 4, and the file is now 14 bytes long. Writing
    // on from its own position would overwrite "two"; the text has to land at 14.
    ours->append("four\n");
    EXPECT_EQ(readFile(path("logo.txt")), "one\ntwo\nthree\nfour\n");
}

} // namespace
} // namespace tarvonel::platform
