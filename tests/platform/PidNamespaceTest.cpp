// Ending a process whose ID has been handed out again. Only a PID namespace of the test's own can
// make the system reuse an ID on demand, so this program runs as the first process of one
// (tests/platform/run_in_pid_namespace.sh), where it may choose the next ID.
#include "platform/Os.h"
#include "platform/linux/ProcessWalk.h"
#include "support/ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel::platform {
namespace {

using child_process::Child;

constexpr int kRounds = 20;

std::optional<ProcessEntry> listed(std::uint32_t processId) {
    for (const ProcessEntry& entry : systemOs().walkProcesses())
        if (entry.processId == processId)
            return entry;
    return std::nullopt;
}

// Makes the next process started in this namespace get `processId`.
bool nextProcessGets(std::uint32_t processId) {
    QFile lastId(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    return lastId.open(QIODevice::WriteOnly) && lastId.write(QByteArray::number(processId - 1)) > 0;
}

// The system's clock of process start times, in its own ticks.
std::uint64_t ticksSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const auto perSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    return static_cast<std::uint64_t>(now.tv_sec) * perSecond +
           static_cast<std::uint64_t>(now.tv_nsec) * perSecond / 1000000000u;
}

// Start times are counted in ticks: a newcomer started within the tick of the one it replaces
// would look the same. Real reuse takes the system through its whole range of IDs first.
void waitForTheNextTick(std::uint64_t startTime) {
    while (ticksSinceBoot() <= startTime + 1)
        ::usleep(2000);
}

using Lister = std::function<std::optional<ProcessEntry>(std::uint32_t)>;

// Runs `first` and has it listed (twice: the second walk may answer from the first), ends it, and
// starts `next` under the ID it had: `ended` is what was listed for it, `newcomer` the process now
// bearing its ID. Fails the test where a step fails.
void handTheIdOfAnEndedProcessTo(const QString& first, const QString& next, const Lister& listed,
                                 std::optional<ProcessEntry>& ended, std::unique_ptr<Child>& newcomer) {
    {
        Child process(first);
        ASSERT_TRUE(process.started());
        ended = listed(process.id());
        ASSERT_TRUE(ended);
        ASSERT_EQ(ended->exeFile, first);
        const std::optional<ProcessEntry> again = listed(process.id());
        ASSERT_TRUE(again);
        ASSERT_EQ(again->exeFile, first);
        waitForTheNextTick(ended->startTime);
        process.killAndReap();
    }
    ASSERT_TRUE(nextProcessGets(ended->processId)) << "no choosing of IDs in this namespace";
    newcomer = std::make_unique<Child>(next);
    ASSERT_TRUE(newcomer->started());
    ASSERT_EQ(newcomer->id(), ended->processId) << "the ID was not handed out again";
}

TEST(PidNamespace, ARowForAnEndedInstanceDoesNotEndTheOneThatTookItsId) {
    ASSERT_EQ(::getpid(), 1) << "run this program through run_in_pid_namespace.sh";
    QTemporaryDir folder;
    const QString program = QFileInfo(folder.path()).canonicalFilePath() + "/reused-sleeper";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), program));

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::optional<ProcessEntry> ended;
        std::unique_ptr<Child> newcomer;
        // The row still shows the ended instance; the same program now runs under its ID.
        ASSERT_NO_FATAL_FAILURE(handTheIdOfAnEndedProcessTo(program, program, listed, ended, newcomer));
        const std::optional<ProcessEntry> running = listed(newcomer->id());
        ASSERT_TRUE(running);
        ASSERT_EQ(running->exeFile, ended->exeFile);
        ASSERT_NE(running->startTime, ended->startTime);

        EXPECT_EQ(systemOs().endProcess(ended->processId, ended->exeFile, ended->startTime), EndProcessResult::Refused);
        EXPECT_FALSE(newcomer->waitForEnd(std::chrono::seconds(0))) << "the newcomer was ended";
        // Its own row ends it.
        EXPECT_EQ(systemOs().endProcess(running->processId, running->exeFile, running->startTime),
                  EndProcessResult::Ending);
        EXPECT_TRUE(newcomer->waitForEnd());
    }
}

// A walk that reads no process it knows, at a clock where every process is old: the ID handed to
// another program is still seen at once, by its /proc entry alone.
TEST(PidNamespace, AWalkSeesAnIdHandedToAnotherProgramAtOnce) {
    ASSERT_EQ(::getpid(), 1) << "run this program through run_in_pid_namespace.sh";
    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    const QString before = root + "/first-program";
    const QString after = root + "/second-program";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), before));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), after));
    const auto perSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    linux_detail::ProcessTable table(linux_detail::RecheckRule{perSecond, 10, UINT32_MAX});
    const std::uint64_t aDayLater = ticksSinceBoot() + 86'400 * perSecond;
    auto listedBy = [&](std::uint32_t processId) -> std::optional<ProcessEntry> {
        for (const ProcessEntry& entry : table.walk("/proc", aDayLater))
            if (entry.processId == processId)
                return entry;
        return std::nullopt;
    };

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::optional<ProcessEntry> ended;
        std::unique_ptr<Child> newcomer;
        ASSERT_NO_FATAL_FAILURE(handTheIdOfAnEndedProcessTo(before, after, listedBy, ended, newcomer));
        const std::optional<ProcessEntry> running = listedBy(newcomer->id());
        ASSERT_TRUE(running);
        EXPECT_EQ(running->exeFile, after);
        EXPECT_NE(running->startTime, ended->startTime);
    }
}

} // namespace
} // namespace tarvonel::platform
