// A copy or a settings write killed at any moment: the target is the old file or the new one, and
// whatever the kill left beside it is gone after the next write of that target.
#include "platform/Os.h"
#include "platform/linux/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << list.join(", ").toStdString();
}

namespace tarvonel::platform {
namespace {

using linux_detail::TemporaryName;

QStringList entries(const QString& folder) {
    // Sorted by name for comparison with a literal list, and with hidden entries, since a leftover
    // may be a dot file.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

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
    QByteArray bytes(size, Qt::Uninitialized);
    // Cycles through seven letters: 'a' gives a to g and 'n' gives n to t, so the two versions
    // share no byte value.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(letter + i % 7);
    return bytes;
}

TEST(InterruptedWrite, KilledAtAnyMomentLeavesTheOldOrTheNewFileAndNothingThatOutlivesTheNextWrite) {
    constexpr int kRounds = 25;
    // 1048576 bytes here and 786432 in the other, so a shorter write over a longer file would show
    // its tail.
    const QByteArray one = version('a', 1 << 20);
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
    // Printed with each failure, so the delays of a failing run can be drawn again.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 30000); // microseconds: within a few writes
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString sources[2] = {folder.filePath("one"), folder.filePath("two")};
        const QString target = folder.filePath("target");
        ASSERT_TRUE(writeFile(sources[0], one) && writeFile(sources[1], two) && writeFile(target, one));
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
                // Starts with the second version because the target holds the first, then
                // alternates until killed.
                for (int which = 1;; which ^= 1) {
                    try {
                        write(which);
                    } catch (...) {
                        ::_exit(3);
                    }
                }
            }
            ASSERT_GT(child, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // A write that throws leaves with code 3, which is an exit and not a signal, so it is
            // reported here and not taken for the kill.
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed by itself";

            const QByteArray now = readFile(target);
            EXPECT_TRUE(now == one || now == two) << "a target of " << now.size() << " bytes";
            // Three names belong in the folder: both sources and the target. A fourth was left by
            // the kill.
            leftByAKill += entries(folder.path()).size() > 3;
            // This undisturbed write must clear what the kill left, and it also puts the first
            // version back for the next round.
            write(0);
            EXPECT_EQ(entries(folder.path()), (QStringList{"one", "target", "two"}));
            EXPECT_EQ(readFile(target), one);
        }
        // Recorded and not asserted: whether a kill lands while a named new file exists is a
        // matter of timing.
        RecordProperty(std::string(c.what) + ": kills that left a file", leftByAKill);
    }
}

} // namespace
} // namespace tarvonel::platform
