// The walk after the first: which processes it reads again, and how soon it sees what changed in
// one it knows (another program run, an end its parent has not reaped yet).
#include "platform/linux/ProcessWalk.h"
#include "platform/Error.h"
#include "support/ChildProcess.h"
#include "support/ForkedTestBody.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tarvonel::platform::linux_detail {
namespace {

using child_process::Child;
using child_process::ExecOnCue;

TEST(RecheckRule, AYoungProcessIsReadAtEveryWalkAnOlderOneOnceInEveryFewWalks) {
    const RecheckRule rule{100, 10, 4};
    const std::uint64_t start = 50'000;
    const struct {
        const char* what;
        std::uint64_t now;
        int duePerFourWalks;
    } cases[] = {
        {"started this tick", start, 4},
        {"started 9.99 s ago", start + 999, 4},
        {"a clock behind the start time", start - 1, 4},
        {"started 10 s ago", start + 1000, 1},
        {"started a day ago", start + 8'640'000, 1},
    };
    for (const auto& age : cases) {
        SCOPED_TRACE(age.what);
        for (const std::uint32_t processId : {1u, 2u, 3u, 4u, 4321u, static_cast<std::uint32_t>(INT_MAX)}) {
            SCOPED_TRACE(processId);
            // Any four walks in a row, wherever they start.
            for (const std::uint64_t first : {1u, 2u, 7u, 1'000'001u}) {
                int due = 0;
                for (std::uint64_t walk = first; walk < first + 4; ++walk)
                    due += rule.readIsDue(processId, start, age.now, walk) ? 1 : 0;
                EXPECT_EQ(due, age.duePerFourWalks);
            }
        }
    }
}

TEST(RecheckRule, EveryWalkReadsAnEqualShareOfTheOlderProcesses) {
    const RecheckRule rule{100, 10, 4};
    for (std::uint64_t walk = 1; walk <= 8; ++walk) {
        int due = 0;
        for (std::uint32_t processId = 1; processId <= 1000; ++processId)
            due += rule.readIsDue(processId, 0, 1'000'000, walk) ? 1 : 0;
        EXPECT_EQ(due, 250) << "walk " << walk;
    }
}

// A table of its own, run against the real /proc at a clock of the test's choosing: at the real
// one every child is young, a day later every child has been running for a day.
class TableWalk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString sleeperNamed(const QString& name) const {
        const QString copy = QFileInfo(folder_.path()).canonicalFilePath() + '/' + name;
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), copy));
        return copy;
    }
    static std::uint64_t realNow() { return ProcessTable::ticksSinceBoot(); }
    static std::uint64_t aDayLater() { return ProcessTable::ticksSinceBoot() + 86'400 * ProcessTable::ticksPerSecond(); }

    // What the table lists for the process at `now`; nothing when it does not list it.
    std::optional<QString> listed(std::uint32_t processId, std::uint64_t now) {
        const std::vector<ProcessEntry> processes = table_.walk("/proc", now);
        const auto found = std::find_if(processes.begin(), processes.end(),
                                        [&](const ProcessEntry& entry) { return entry.processId == processId; });
        return found == processes.end() ? std::nullopt : std::optional(found->exeFile);
    }
    // The walks it takes, at most `limit`, until the table lists `expected` for the process.
    int walksUntil(std::uint32_t processId, const std::optional<QString>& expected, std::uint64_t now, int limit) {
        for (int walks = 1; walks <= limit; ++walks)
            if (listed(processId, now) == expected)
                return walks;
        return limit + 1;
    }

    const RecheckRule rule_{ProcessTable::ticksPerSecond(), 10, 4};
    ProcessTable table_{rule_};

private:
    QTemporaryDir folder_;
};

struct Age {
    const char* what;
    bool old;
    int mostWalks; // by which walk the change shows
};
const Age kAges[] = {{"started a moment ago", false, 1}, {"running for a day", true, 4}};

TEST_F(TableWalk, AProcessThatRunsAnotherProgramIsListedUnderItByItsTurn) {
    for (const Age& age : kAges) {
        SCOPED_TRACE(age.what);
        const QString next = sleeperNamed(QStringLiteral("table-exec-%1").arg(age.old));
        const QString before = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        ExecOnCue child(QFile::encodeName(next));
        ASSERT_TRUE(child.started());
        const std::uint64_t now = age.old ? aDayLater() : realNow();
        EXPECT_EQ(listed(child.id(), now), std::optional(before));

        ASSERT_TRUE(child.runTheProgram()) << "the program it runs never said ready";
        EXPECT_LE(walksUntil(child.id(), next, now, 20), age.mostWalks);
        for (int walk = 0; walk < 8; ++walk)
            EXPECT_EQ(listed(child.id(), now), std::optional(next)) << "walk " << walk;
    }
}

TEST_F(TableWalk, AProcessThatHasEndedIsLeftOutByItsTurnAndStaysOut) {
    for (const Age& age : kAges) {
        SCOPED_TRACE(age.what);
        const QString program = sleeperNamed(QStringLiteral("table-zombie-%1").arg(age.old));
        Child zombie(program);
        ASSERT_TRUE(zombie.started());
        const std::uint64_t now = age.old ? aDayLater() : realNow();
        EXPECT_EQ(listed(zombie.id(), now), std::optional(program));

        zombie.killAndLeaveUnreaped();
        EXPECT_LE(walksUntil(zombie.id(), std::nullopt, now, 20), age.mostWalks);
        for (int walk = 0; walk < 8; ++walk)
            EXPECT_EQ(listed(zombie.id(), now), std::nullopt) << "walk " << walk;
    }
}

TEST_F(TableWalk, AnOlderProcessStaysListedAsItIsBetweenItsTurns) {
    const QString program = sleeperNamed(QStringLiteral("table-steady"));
    Child steady(program);
    ASSERT_TRUE(steady.started());
    const std::uint64_t now = aDayLater();
    for (int walk = 0; walk < 12; ++walk)
        EXPECT_EQ(listed(steady.id(), now), std::optional(program)) << "walk " << walk;
}

// Enough newcomers for the first walk to share its reads among threads.
constexpr int kManyNewcomers = 300;

TEST_F(TableWalk, AFirstWalkOverManyProcessesListsEachOnceInTheSystemsOrder) {
    const QString program = sleeperNamed(QStringLiteral("table-many"));
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < kManyNewcomers; ++i) {
        children.push_back(std::make_unique<Child>(program));
        ASSERT_TRUE(children.back()->started());
    }
    for (int walk = 0; walk < 2; ++walk) {
        SCOPED_TRACE(walk);
        const std::vector<ProcessEntry> processes = table_.walk("/proc", realNow());
        // /proc lists processes by ID.
        for (std::size_t i = 1; i < processes.size(); ++i)
            ASSERT_LT(processes[i - 1].processId, processes[i].processId);
        for (const auto& child : children) {
            const auto found = std::find_if(processes.begin(), processes.end(),
                                            [&](const ProcessEntry& entry) { return entry.processId == child->id(); });
            ASSERT_NE(found, processes.end()) << child->id();
            EXPECT_EQ(found->exeFile, program);
        }
    }
}

// Out of descriptors halfway through the shared reads: an error, never a part of the list, and
// the next walk, with descriptors again, lists everything.
TEST_F(TableWalk, AShortageDuringSharedReadsIsAnErrorAndTheNextWalkListsAll) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under the sanitizers: they need descriptors of their own";
#endif
    const QString program = sleeperNamed(QStringLiteral("table-short"));
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 0; i < kManyNewcomers; ++i) {
        children.push_back(std::make_unique<Child>(program));
        ASSERT_TRUE(children.back()->started());
    }
    const std::string report = forked_body::run([&]() -> std::string {
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        const int lowestFree = ::dup(STDIN_FILENO);
        if (lowestFree < 0)
            return "skip: no descriptor to start with";
        ::close(lowestFree);
        // The listing's two, and one more: the readers run short at once.
        const rlimit few{static_cast<rlim_t>(lowestFree + 3), saved.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            return std::string("setrlimit: ") + std::strerror(errno);
        try {
            const std::vector<ProcessEntry> processes = table_.walk("/proc", realNow());
            return "the walk gave " + std::to_string(processes.size()) + " processes";
        } catch (const OsError& error) {
            if (error.code() != EMFILE)
                return "threw code " + std::to_string(error.code());
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        const std::vector<ProcessEntry> processes = table_.walk("/proc", realNow());
        for (const auto& child : children) {
            const auto found = std::find_if(processes.begin(), processes.end(),
                                            [&](const ProcessEntry& entry) { return entry.processId == child->id(); });
            if (found == processes.end() || found->exeFile != program)
                return "the next walk lost " + std::to_string(child->id());
        }
        return std::string();
    });
    if (report.rfind("skip:", 0) == 0)
        GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

} // namespace
} // namespace tarvonel::platform::linux_detail
