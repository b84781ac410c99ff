// A copy or a settings write killed at any moment: the target is the old file or the new one, and
// whatever the kill left beside it is gone after the next write of that target.
#include "platform/Os.h"
#include "platform/linux/ReplacingFile.h"
#include "support/KilledAtRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << list.join(", ").toStdString();
}

namespace tarvonel::platform {
namespace {

using linux_detail::TemporaryName;

// Sorted by name, because the tests compare whole lists.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The marker keeps an unreadable file from passing for an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Two versions that differ in every byte and in length, so that any mixture shows.
QByteArray version(char letter, qsizetype size) {
    // Cycles through seven letters: 'a' gives a to g and 'n' gives n to t, so the two versions
    // share no byte value.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(letter + i % 7);
    return bytes;
}

TEST(InterruptedWrite, KilledAtAnyMomentLeavesTheOldOrTheNewFileAndNothingThatOutlivesTheNextWrite) {
    constexpr int kRounds = 25;
    const QByteArray one = version('a', 1 << 20);
    // 786432 bytes against 1048576 for the first version, so a shorter file replaces a longer one
    // and a stale tail would show.
    const QByteArray two = version('n', 3 << 18);
    const struct {
        const char* what;
        bool copy; // else the settings writer
        TemporaryName naming;
    } cases[] = {
        {"copy, unnamed new file", true, TemporaryName::NoneWherePossible},
        {"copy, hidden new file", true, TemporaryName::Hidden},
        {"settings file, unnamed new file", false, TemporaryName::NoneWherePossible},
        {"settings file, hidden new file", false, TemporaryName::Hidden},
    };
    // Drawn anew in each run and printed in the trace, so that a failure tells which series of
    // delays it had.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 30000); // microseconds: within a few writes
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString sources[2] = {folder.filePath("one"), folder.filePath("two")};
        const QString target = folder.filePath("target");
        ASSERT_TRUE(writeFile(sources[0], one) && writeFile(sources[1], two) && writeFile(target, one));
        // write(0) makes the target version one and write(1) version two, by whichever of the two
        // writers the case names.
        auto write = [&](int which) {
            if (c.copy)
                linux_detail::copyReplacing(sources[which], target, c.naming);
            else
                linux_detail::writeReplacing(target, which == 0 ? one : two, FileAccess::OwnerOnly, c.naming);
        };
        int leftByAKill = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round) + ", seed " + std::to_string(seed));
            const pid_t child = ::fork();
            if (child == 0) {
                // Begins with version two because the target holds one, then alternates, so each
                // write changes the content. The loop has no end of its own: the child leaves by
                // the signal or, after an exception, with code 3.
                for (int which = 1;; which ^= 1) {
                    try {
                        write(which);
                    } catch (...) {
                        ::_exit(3);
                    }
                }
            }
            ASSERT_GT(child, 0);
            // The delay may end before the child's first write is done; the target then still
            // holds version one, which counts as the old file.
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed by itself";

            const QByteArray now = readFile(target);
            EXPECT_TRUE(now == one || now == two) << "a target of " << now.size() << " bytes";
            // Three entries belong here: both sources and the target. Anything more was left by
            // the kill. It is only counted, since chance decides whether a kill hits such a
            // moment.
            leftByAKill += entries(folder.path()).size() > 3;
            // One complete write has to clear away what the kill left, as the exact list below
            // checks. It also puts version one back for the next round.
            write(0);
            EXPECT_EQ(entries(folder.path()), (QStringList{"one", "target", "two"}));
            EXPECT_EQ(readFile(target), one);
        }
        RecordProperty(std::string(c.what) + ": kills that left a file", leftByAKill);
    }
}

// Picks names such as .tarvonel-0123456789abcdef-twonam: sixteen hexadecimal digits, then six
// lower-case letters or digits.
QStringList leftovers(const QString& folder) {
    return entries(folder).filter(QRegularExpression(QStringLiteral("^\\.tarvonel-[0-9a-f]{16}-[a-z0-9]{6}$")));
}

// Killed after its new file got a name and before the rename: the new file stays, whole, under a
// hidden name, and the next start removes it (the start tidies every folder the program writes
// into). Names of that form that are not ours stay: another user's, one with a second name, one
// of another form.
TEST(InterruptedWrite, KilledBetweenNamingAndRenameLeavesAFileThatTheNextStartRemoves) {
    const QByteArray old = version('a', 1 << 16);
    const QByteArray fresh = version('n', 3 << 14);
    const struct {
        const char* what;
        bool copy;
        TemporaryName naming;
    } cases[] = {
        {"copy, unnamed new file", true, TemporaryName::NoneWherePossible},
        {"copy, hidden new file", true, TemporaryName::Hidden},
        {"settings file, unnamed new file", false, TemporaryName::NoneWherePossible},
        {"settings file, hidden new file", false, TemporaryName::Hidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString source = folder.filePath("source");
        const QString target = folder.filePath("target");
        ASSERT_TRUE(writeFile(source, fresh) && writeFile(target, old));
        const std::string killed = killed_at_rename::run([&] {
            if (c.copy)
                linux_detail::copyReplacing(source, target, c.naming);
            else
                linux_detail::writeReplacing(target, fresh, FileAccess::OwnerOnly, c.naming);
        });
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. Such a text skips the test, an empty one means the writer was killed as
        // planned, and any other fails below.
        if (killed.rfind("skip:", 0) == 0)
            GTEST_SKIP() << killed;
        ASSERT_EQ(killed, "");
        const QStringList left = leftovers(folder.path());
        // Holds for the unnamed file too, since a rename needs a name to start from.
        ASSERT_EQ(left.size(), 1) << "nothing was left at the rename: "
                                  << entries(folder.path()).join(", ").toStdString();
        EXPECT_EQ(readFile(folder.filePath(left.first())), fresh) << "the new file was complete";
        EXPECT_EQ(readFile(target), old);

        // Look-alikes that are not ours to remove.
        const QString others = folder.filePath(".tarvonel-0123456789abcdef-others");
        const QString twoNames = folder.filePath(".tarvonel-0123456789abcdef-twonam");
        const QString otherForm = folder.filePath(".tarvonel-notours");
        ASSERT_TRUE(writeFile(others, "x") && writeFile(twoNames, "x") && writeFile(otherForm, "x"));
        // A hard link raises the file's link count to 2. Its name and owner are those of a real
        // leftover, so the count is all that sets it apart.
        ASSERT_EQ(
            ::link(QFile::encodeName(twoNames).constData(), QFile::encodeName(folder.filePath("second")).constData()),
            0);
        const bool asRoot = ::geteuid() == 0;
        // Only root can give a file away. Otherwise `others` stays this user's own, is a leftover
        // like the real one and must go, so the list expected below is one name shorter.
        if (asRoot) {
            ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        }

        systemOs().removeStaleTemporaries({target});
        EXPECT_EQ(leftovers(folder.path()),
                  asRoot ? (QStringList{".tarvonel-0123456789abcdef-others", ".tarvonel-0123456789abcdef-twonam"})
                         : QStringList{".tarvonel-0123456789abcdef-twonam"});
        // Checked by itself because leftovers() does not list a name of this form.
        EXPECT_TRUE(QFileInfo::exists(otherForm));
        EXPECT_EQ(readFile(target), old);
    }
}

// Tidying up while a write of this program is under way leaves its new file alone.
TEST(InterruptedWrite, TidyingUpNeverTakesAFileBeingWritten) {
    QTemporaryDir folder;
    const QString target = folder.filePath("target");
    ASSERT_TRUE(writeFile(target, "old"));
    int pieces = 0;
    QStringList seen;
    linux_detail::writeReplacing(
        target,
        [&]() -> QByteArray {
            // The writer asks for pieces until it gets an empty one: calls one and two return
            // "piece ", call three returns nothing. The condition holds on the second call, when
            // the new file is under way but not yet in place.
            if (pieces++ == 1) {
                seen = leftovers(folder.path());
                systemOs().removeStaleTemporaries({target});
            }
            return pieces <= 2 ? QByteArray("piece ") : QByteArray();
        },
        FileAccess::AsUmask, TemporaryName::Hidden);
    // Without a hidden file at that moment the tidying would have had nothing to spare, and the
    // checks below would prove little.
    EXPECT_EQ(seen.size(), 1) << "the new file had its hidden name while it was written";
    EXPECT_EQ(readFile(target), "piece piece ");
    EXPECT_EQ(entries(folder.path()), QStringList{"target"});
}

} // namespace
} // namespace tarvonel::platform
