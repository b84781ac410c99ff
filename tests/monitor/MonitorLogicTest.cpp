#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <stdexcept>

#include "monitor/MonitorList.h"
#include "monitor/MonitorPass.h"
#include "monitor/ProgramName.h"
#include "processes/ProcessId.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tarvonel::monitor {
namespace {

struct NameCase {
    const char* first;
    const char* second;
    bool same;
};

class NameComparison : public testing::TestWithParam<NameCase> {};

TEST_P(NameComparison, FoldsOnlyTheLettersAToZ) {
    const QString first = QString::fromUtf8(GetParam().first);
    const QString second = QString::fromUtf8(GetParam().second);
    EXPECT_EQ(sameProgramName(first, second), GetParam().same);
    EXPECT_EQ(sameProgramName(second, first), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameComparison,
    testing::Values(NameCase{"calc.exe", "CALC.EXE", true}, NameCase{"Watcher", "wAtChEr", true},
                    NameCase{"看门程序", "看门程序", true}, NameCase{"看门程序a", "看门程序A", true},
                    NameCase{"看门程序", "看门程", false}, NameCase{"", "", true},
                    NameCase{"calc", "calc.exe", false}, NameCase{"calc", "", false},
                    // The characters next to the letters are not letters: "[" is not "{", "@" not "`".
                    NameCase{"a[", "A{", false}, NameCase{"@", "`", false},
                    // No folding beyond ASCII: accented, German and full-width letters stay as they are.
                    NameCase{"école", "ÉCOLE", false}, NameCase{"straße", "STRASSE", false},
                    NameCase{"ａｂ", "ＡＢ", false}, NameCase{"éa", "éA", true}));

TEST(ProgramName, IsTheFileNamePartOfThePath) {
    EXPECT_EQ(programNameOf("/usr/local/bin/calc.exe"), "calc.exe");
    EXPECT_EQ(programNameOf("calc.exe"), "calc.exe");
    EXPECT_EQ(programNameOf("/opt/看门/看门程序"), "看门程序");
    // A backslash or a colon means nothing here.
    EXPECT_EQ(programNameOf("/srv/C:\\tools\\calc.exe"), "C:\\tools\\calc.exe");
}

TEST(ProgramName, RunsWhenAProcessOfThatNameRunsFromAnyFolder) {
    const std::vector<platform::ProcessEntry> processes{
        {10, "/usr/lib/systemd/systemd"}, {20, "/opt/other/CALC.EXE"}, {30, "kworker/0:1"}};
    EXPECT_TRUE(anyProcessNamed(programNameOf("/home/user/calc.exe"), processes));
    EXPECT_TRUE(anyProcessNamed(u"SYSTEMD", processes));
    EXPECT_FALSE(anyProcessNamed(u"calc", processes));
    // A bare name is matched whole, as the process list shows it.
    EXPECT_FALSE(anyProcessNamed(u"0:1", processes));
    EXPECT_TRUE(anyProcessNamed(u"kworker/0:1", processes));
    EXPECT_FALSE(anyProcessNamed(u"calc.exe", {}));
}

struct PlanCase {
    bool running;
    const char* mode;
    bool rebuild;
    RowStep step;
};

class RowPlanning : public testing::TestWithParam<PlanCase> {};

TEST_P(RowPlanning, FollowsTheModeAndWhetherTheProgramRuns) {
    const RowPlan plan = planRow(GetParam().running, QString::fromUtf8(GetParam().mode));
    EXPECT_EQ(plan.rebuildProcessList, GetParam().rebuild);
    EXPECT_EQ(plan.step, GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Modes, RowPlanning,
                         testing::Values(PlanCase{true, "1", true, RowStep::EndOne},
                                         PlanCase{true, "0", true, RowStep::Nothing},
                                         PlanCase{true, "2", true, RowStep::Nothing},
                                         PlanCase{false, "0", false, RowStep::Start},
                                         PlanCase{false, "1", false, RowStep::Nothing},
                                         // A hand-edited mode is neither, not even nearly.
                                         PlanCase{false, " 0", false, RowStep::Nothing},
                                         PlanCase{false, "", false, RowStep::Nothing},
                                         PlanCase{true, "1 ", true, RowStep::Nothing}));

TEST(RowsToEnd, AreTheMatchingRowsFromTheBottomUp) {
    const std::vector<ListRow> rows{{"watcher", "0010", "/a/watcher"},
                                    {"bash", "0011", "/bin/bash"},
                                    {"WATCHER", "0012", "/b/WATCHER"},
                                    {"watcher.sh", "0013", "/a/watcher.sh"},
                                    {"Watcher", "0014", "Watcher"}};
    EXPECT_EQ(rowsToEnd(u"watcher", rows), (std::vector<int>{4, 2, 0}));
    EXPECT_TRUE(rowsToEnd(u"calc", rows).empty());
}

// The window's side of the pass as a record of calls, for what a real machine does not do on
// demand: refused ends when the tests run as root, errors in the middle of a pass.
class RecordingHost : public PassHost {
public:
    std::vector<std::vector<platform::ProcessEntry>> walks; // one per call, the last repeated
    std::vector<ListRow> listRows;
    std::vector<std::uint32_t> refusing;
    int startResult = 33;
    bool startThrows = false;
    bool rebuildThrows = false;
    QStringList failingLogLines; // lines whose writing fails
    QStringList calls;
    std::vector<std::uint64_t> startTimes; // of each request to end

    std::vector<platform::ProcessEntry> walkProcesses() override {
        calls << "walk";
        const size_t walk = std::min(walkCount_++, walks.size() - 1);
        return walks.at(walk);
    }
    std::vector<ListRow> processListRows() override { return listRows; }
    platform::EndProcessResult endProcess(std::uint32_t processId, const QString& path,
                                          std::uint64_t startTime) override {
        calls << QStringLiteral("end %1 %2").arg(formatProcessId(processId), path);
        startTimes.push_back(startTime);
        const bool refused = std::find(refusing.begin(), refusing.end(), processId) != refusing.end();
        return refused ? platform::EndProcessResult::Refused : platform::EndProcessResult::Ending;
    }
    void rebuildProcessList() override {
        calls << "rebuild";
        if (rebuildThrows)
            throw std::runtime_error("rebuild");
    }
    int start(const QString& path) override {
        calls << "start " + path;
        if (startThrows)
            throw std::runtime_error("start");
        return startResult;
    }
    void log(const QString& message) override {
        if (failingLogLines.contains(message))
            throw std::runtime_error("log");
        calls << "log" + message;
    }

private:
    size_t walkCount_ = 0;
};

struct PassFixture : testing::Test {
    MonitorList rows;
    RecordingHost host;

    void SetUp() override { host.walks = {{}}; }
    void add(const QString& path, const char* mode) { rows.append({path, path, QString::fromLatin1(mode), {}}); }
};

TEST_F(PassFixture, EachRowGetsAFreshWalkAndOnlyRunningRowsARebuild) {
    add("/x/Watcher", "0");   // running, open: only the rebuild
    add("/x/absent", "1");    // absent, close: nothing
    add("/x/看门程序", "0");  // absent, open: started
    add("/x/weird", "7");     // absent, any other mode: nothing
    host.walks = {{{100, "/y/WATCHER"}}};
    runMonitorPass(rows, host);
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "walk", "walk", "start /x/看门程序",
                                       QStringLiteral("log 运行程序〖/x/看门程序〗。"), "walk"}));
}

TEST_F(PassFixture, EndsTheLowestProcessThatCanBeEndedAndLogsEveryAttempt) {
    add("/x/watcher", "1");
    host.walks = {{{0x10, "/a/watcher"}}};
    host.listRows = {{"watcher", "0010", "/a/watcher", 100},
                     {"WATCHER", "0011", "/b/WATCHER", 110},
                     {"other", "0012", "/a/other", 120},
                     {"Watcher", "0013", "/c/Watcher", 130}};
    host.refusing = {0x13};
    runMonitorPass(rows, host);
    EXPECT_EQ(host.calls, (QStringList{"walk", "end 0013 /c/Watcher", QStringLiteral("log 关闭程序〖/x/watcher〗失败！"),
                                       "end 0011 /b/WATCHER", QStringLiteral("log 关闭程序〖/x/watcher〗。"),
                                       "rebuild"}));
    // Each request names the instance its row was listed for.
    EXPECT_EQ(host.startTimes, (std::vector<std::uint64_t>{130, 110}));
}

TEST_F(PassFixture, EveryRefusalGivesItsLineAndTheRowIsStillRebuilt) {
    add("/x/watcher", "1");
    host.walks = {{{0x10, "/a/watcher"}}};
    host.listRows = {{"watcher", "0010", "/a/watcher"}, {"watcher", "0011", "/a/watcher"}};
    host.refusing = {0x10, 0x11};
    runMonitorPass(rows, host);
    const QString failed = QStringLiteral("log 关闭程序〖/x/watcher〗失败！");
    EXPECT_EQ(host.calls, (QStringList{"walk", "end 0011 /a/watcher", failed, "end 0010 /a/watcher", failed,
                                       "rebuild"}));
}

TEST_F(PassFixture, AnErrorWhileEndingEndsOnlyThatStep) {
    add("/x/watcher", "1");
    add("/x/next", "0");
    host.walks = {{{0x10, "/a/watcher"}}};
    // A row whose ID column is no ID, then one whose success line cannot be written.
    host.listRows = {{"watcher", "0010", "/a/watcher"}, {"watcher", "xyz", "/a/watcher"}};
    runMonitorPass(rows, host);
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "walk", "start /x/next",
                                       QStringLiteral("log 运行程序〖/x/next〗。")}));

    host.calls.clear();
    host.listRows = {{"watcher", "0010", "/a/watcher"}};
    host.failingLogLines = {QStringLiteral(" 关闭程序〖/x/watcher〗。")};
    runMonitorPass(rows, host);
    EXPECT_EQ(host.calls.mid(0, 3), (QStringList{"walk", "end 0010 /a/watcher", "rebuild"}));
}

struct StartCase {
    int result;
    bool throws;
    bool successLineFails;
    const char* line;
};

class StartOutcome : public testing::TestWithParam<StartCase> {};

TEST_P(StartOutcome, AboveThirtyTwoIsARunAnythingElseAFailure) {
    MonitorList rows;
    rows.append({"/x/app", "app", "0", {}});
    RecordingHost host;
    host.walks = {{}};
    host.startResult = GetParam().result;
    host.startThrows = GetParam().throws;
    if (GetParam().successLineFails)
        host.failingLogLines = {QStringLiteral(" 运行程序〖/x/app〗。")};
    runMonitorPass(rows, host);
    EXPECT_EQ(host.calls, (QStringList{"walk", "start /x/app", "log" + QString::fromUtf8(GetParam().line)}));
}

INSTANTIATE_TEST_SUITE_P(Results, StartOutcome,
                         testing::Values(StartCase{33, false, false, " 运行程序〖/x/app〗。"},
                                         StartCase{42, false, false, " 运行程序〖/x/app〗。"},
                                         StartCase{32, false, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{2, false, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{31, false, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{33, true, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{33, false, true, " 运行程序〖/x/app〗失败。"}));

TEST_F(PassFixture, AnErrorOutsideTheGuardedStepsEndsThePass) {
    add("/x/running", "0");
    add("/x/absent", "0");
    host.walks = {{{1, "/y/running"}}};
    host.rebuildThrows = true;
    EXPECT_THROW(runMonitorPass(rows, host), std::runtime_error);
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild"}));

    // A failure line that cannot be written either ends it too.
    RecordingHost failingLog;
    failingLog.walks = {{}};
    failingLog.startResult = 2;
    failingLog.failingLogLines = {QStringLiteral(" 运行程序〖/x/running〗失败。")};
    EXPECT_THROW(runMonitorPass(rows, failingLog), std::runtime_error);
    EXPECT_EQ(failingLog.calls, (QStringList{"walk", "start /x/running"}));
}

} // namespace
} // namespace tarvonel::monitor
