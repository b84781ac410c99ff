#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

#include <ostream>
#include <stdexcept>

#include "lists/MonitorList.h"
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
    EXPECT_TRUE(ProcessNames(processes).contains(programNameOf("/home/user/calc.exe")));
    EXPECT_TRUE(ProcessNames(processes).contains(u"SYSTEMD"));
    EXPECT_FALSE(ProcessNames(processes).contains(u"calc"));
    // A bare name is matched whole, as the process list shows it.
    EXPECT_FALSE(ProcessNames(processes).contains(u"0:1"));
    EXPECT_TRUE(ProcessNames(processes).contains(u"kworker/0:1"));
    EXPECT_FALSE(ProcessNames({}).contains(u"calc.exe"));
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
    // A row whose path is a link also takes the processes running the file it leads to.
    EXPECT_EQ(rowsToEnd(u"python3", rows, "/bin/bash"), (std::vector<int>{1}));
    EXPECT_EQ(rowsToEnd(u"watcher", rows, "/bin/bash"), (std::vector<int>{4, 2, 1, 0}));
}

// The window's side of the pass as a record of calls, for what a real machine does not do on
// demand: refused ends when the tests run as root, errors in the middle of a pass, walks that
// answer late.
class RecordingHost : public PassHost {
public:
    std::vector<std::vector<platform::ProcessEntry>> walks; // one per call, the last repeated
    std::vector<ListRow> listRows;
    std::vector<std::uint32_t> refusing;
    std::vector<std::uint32_t> ending; // asked to end by an earlier pass, not yet gone
    int startResult = 33;
    bool startThrows = false;
    int failingWalk = 0;    // the walk (counted from 1) that raises an error
    int failingRebuild = 0; // the rebuild (counted from 1) that raises an error
    bool answerLater = false; // walks answer only when deliver() is called
    QStringList failingLogLines; // lines whose writing fails
    QHash<QString, QString> links; // row paths that are links, and the files they lead to
    QStringList calls;
    QStringList tested; // the rows' paths, as each row is tested
    std::vector<std::uint64_t> startTimes; // of each request to end

    void walkProcesses(WalkDone done) override {
        calls << "walk";
        const size_t walk = std::min(walkCount_++, walks.size() - 1);
        auto snapshot = std::make_shared<ProcessSnapshot>(ProcessSnapshot{walkCount_, walks.at(walk)});
        std::exception_ptr error;
        if (static_cast<int>(walkCount_) == failingWalk)
            error = std::make_exception_ptr(std::runtime_error("walk"));
        auto answer = [done = std::move(done), snapshot, error] { done(snapshot, error); };
        if (answerLater)
            pending_.push_back(std::move(answer));
        else
            answer();
    }
    // Answers the walks asked for so far; false when there was none.
    bool deliver() {
        if (pending_.empty())
            return false;
        auto answers = std::move(pending_);
        pending_.clear();
        for (auto& answer : answers)
            answer();
        return true;
    }
    std::vector<ListRow> processListRows() override { return listRows; }
    platform::EndProcessResult endProcess(std::uint32_t processId, const QString& path,
                                          std::uint64_t startTime) override {
        calls << QStringLiteral("end %1 %2").arg(formatProcessId(processId), path);
        startTimes.push_back(startTime);
        if (std::find(ending.begin(), ending.end(), processId) != ending.end())
            return platform::EndProcessResult::AlreadyEnding;
        const bool refused = std::find(refusing.begin(), refusing.end(), processId) != refusing.end();
        return refused ? platform::EndProcessResult::Refused : platform::EndProcessResult::Ending;
    }
    void rebuildProcessList(const SnapshotPtr&) override {
        calls << "rebuild";
        if (++rebuilds_ == failingRebuild)
            throw std::runtime_error("rebuild");
    }
    QString linkTarget(const QString& path) override {
        tested << path; // every row's test asks first
        return links.value(path);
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
    void passBegins() override { calls << "begins"; }
    void later(std::function<void()> next) override {
        calls << "turn";
        if (answerLater)
            pending_.push_back(std::move(next));
        else
            next();
    }
    void passEnds() override { calls << "ends"; }

private:
    size_t walkCount_ = 0;
    int rebuilds_ = 0;
    std::vector<std::function<void()>> pending_;
};

struct PassFixture : testing::Test {
    MonitorList rows;
    RecordingHost host;

    void SetUp() override { host.walks = {{}}; }
    void add(const QString& path, const char* mode) { rows.append({path, path, QString::fromLatin1(mode), {}}); }
    void runPass() {
        MonitorPass pass(rows, host);
        pass.begin();
        EXPECT_FALSE(pass.isRunning());
    }
};

TEST_F(PassFixture, AWalkServesTheRowsAfterItUntilThePassStartsSomething) {
    add("/x/Watcher", "0");   // running, open: only the rebuild
    add("/x/absent", "1");    // absent, close: nothing
    add("/x/看门程序", "0");  // absent, open: started
    add("/x/weird", "7");     // absent, any other mode: nothing; after the start it walks afresh
    host.walks = {{{100, "/y/WATCHER"}}};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "rebuild", "start /x/看门程序",
                                       QStringLiteral("log 运行程序〖/x/看门程序〗。"), "walk", "ends"}));
}

TEST_F(PassFixture, AProgramStartedByOneRowIsSeenRunningByTheNextRowOfIt) {
    add("/x/app", "0");
    add("/y/APP", "0");
    host.walks = {{}, {{7, "/x/app"}}};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "start /x/app", QStringLiteral("log 运行程序〖/x/app〗。"),
                                       "walk", "rebuild", "ends"}));
}

TEST_F(PassFixture, AProcessEndedByOneRowIsSeenAsItIsByTheNextRowOfIt) {
    add("/x/watcher", "1");
    add("/x/watcher", "1");
    // The first row ends one of two; the walk after it shows the other, which the second row ends.
    host.walks = {{{0x10, "/a/watcher"}, {0x11, "/a/watcher"}}, {{0x10, "/a/watcher"}}, {}};
    host.listRows = {{"watcher", "0010", "/a/watcher"}, {"watcher", "0011", "/a/watcher"}};
    runPass();
    const QString ended = QStringLiteral("log 关闭程序〖/x/watcher〗。");
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "end 0011 /a/watcher", ended, "walk", "rebuild",
                                       "end 0011 /a/watcher", ended, "walk", "rebuild", "ends"}));
}

// /usr/bin/python3 -> python3.11: the process runs as python3.11, and is the row's program all the same.
TEST_F(PassFixture, ARowWhosePathIsALinkRunsAsTheFileItLeadsTo) {
    add("/usr/bin/python3", "0");
    add("/usr/bin/awk", "1");
    host.links = {{"/usr/bin/python3", "/usr/bin/python3.11"}, {"/usr/bin/awk", "/usr/bin/mawk"}};
    // The same name in another folder is another file: it counts by the name rule, not the link's.
    host.walks = {{{0x20, "/usr/bin/python3.11"}, {0x21, "/usr/bin/mawk"}, {0x22, "/opt/mawk"}}};
    host.listRows = {{"python3.11", "0020", "/usr/bin/python3.11"},
                     {"mawk", "0021", "/usr/bin/mawk"},
                     {"mawk", "0022", "/opt/mawk"}};
    host.refusing = {0x22};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "rebuild", "end 0021 /usr/bin/mawk",
                                       QStringLiteral("log 关闭程序〖/usr/bin/awk〗。"), "walk", "rebuild", "ends"}));
}

// A row naming this program itself would end it at every start: its own process gets the failure
// line, and another process of the name is still ended.
TEST_F(PassFixture, NeverEndsTheProgramItself) {
    const auto self = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
    add("/x/watcher", "1");
    host.walks = {{{self, "/x/watcher"}, {0x11, "/y/watcher"}}, {{self, "/x/watcher"}}};
    host.listRows = {{"watcher", "0011", "/y/watcher"}, {"watcher", formatProcessId(self), "/x/watcher"}};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", QStringLiteral("log 关闭程序〖/x/watcher〗失败！"),
                                       "end 0011 /y/watcher", QStringLiteral("log 关闭程序〖/x/watcher〗。"), "walk",
                                       "rebuild", "ends"}));

    host.calls.clear();
    host.listRows = {{"watcher", formatProcessId(self), "/x/watcher"}};
    host.walks = {{{self, "/x/watcher"}}};
    runPass();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("log 关闭程序〖/x/watcher〗失败！")));
    for (const QString& call : host.calls)
        EXPECT_FALSE(call.startsWith("end ")) << call.toStdString();
}

TEST_F(PassFixture, EndsTheLowestProcessThatCanBeEndedAndLogsEveryAttempt) {
    add("/x/watcher", "1");
    host.walks = {{{0x10, "/a/watcher"}}};
    host.listRows = {{"watcher", "0010", "/a/watcher", 100},
                     {"WATCHER", "0011", "/b/WATCHER", 110},
                     {"other", "0012", "/a/other", 120},
                     {"Watcher", "0013", "/c/Watcher", 130}};
    host.refusing = {0x13};
    runPass();
    EXPECT_EQ(host.calls,
              (QStringList{"walk", "rebuild", "begins", "end 0013 /c/Watcher", QStringLiteral("log 关闭程序〖/x/watcher〗失败！"),
                           "end 0011 /b/WATCHER", QStringLiteral("log 关闭程序〖/x/watcher〗。"), "walk", "rebuild",
                           "ends"}));
    // Each request names the instance its row was listed for.
    EXPECT_EQ(host.startTimes, (std::vector<std::uint64_t>{130, 110}));
}

// Within the grace period of the last pass's end the process is still there: this pass ends the next.
TEST_F(PassFixture, AProcessAlreadyBeingEndedCountsAsEndedAndTheNextIsEnded) {
    add("/x/watcher", "1");
    host.walks = {{{0x10, "/a/watcher"}, {0x11, "/a/watcher"}}};
    host.listRows = {{"watcher", "0010", "/a/watcher"}, {"watcher", "0011", "/a/watcher"}};
    host.ending = {0x11};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "end 0011 /a/watcher", "end 0010 /a/watcher",
                                       QStringLiteral("log 关闭程序〖/x/watcher〗。"), "walk", "rebuild", "ends"}));
    // With every one of them on its way out, nothing is sent and nothing is logged.
    host.calls.clear();
    host.ending = {0x10, 0x11};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "end 0011 /a/watcher", "end 0010 /a/watcher",
                                       "rebuild", "ends"}));
}

TEST_F(PassFixture, EveryRefusalGivesItsLineAndTheRowIsStillRebuilt) {
    add("/x/watcher", "1");
    host.walks = {{{0x10, "/a/watcher"}}};
    host.listRows = {{"watcher", "0010", "/a/watcher"}, {"watcher", "0011", "/a/watcher"}};
    host.refusing = {0x10, 0x11};
    runPass();
    const QString failed = QStringLiteral("log 关闭程序〖/x/watcher〗失败！");
    // Nothing was ended: the walk still stands for the rebuild.
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "end 0011 /a/watcher", failed,
                                       "end 0010 /a/watcher", failed, "rebuild", "ends"}));
}

TEST_F(PassFixture, AnErrorWhileEndingEndsOnlyThatStep) {
    add("/x/watcher", "1");
    add("/x/next", "0");
    host.walks = {{{0x10, "/a/watcher"}}};
    // A row whose ID column is no ID, then one whose success line cannot be written.
    host.listRows = {{"watcher", "0010", "/a/watcher"}, {"watcher", "xyz", "/a/watcher"}};
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "rebuild", "start /x/next",
                                       QStringLiteral("log 运行程序〖/x/next〗。"), "ends"}));

    host.calls.clear();
    host.listRows = {{"watcher", "0010", "/a/watcher"}};
    host.failingLogLines = {QStringLiteral(" 关闭程序〖/x/watcher〗。")};
    runPass();
    // The process was ended all the same: the rebuild walks afresh.
    EXPECT_EQ(host.calls.mid(0, 6), (QStringList{"walk", "rebuild", "begins", "end 0010 /a/watcher", "walk", "rebuild"}));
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
    MonitorPass pass(rows, host);
    pass.begin();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "start /x/app",
                                       "log" + QString::fromUtf8(GetParam().line), "ends"}));
}

INSTANTIATE_TEST_SUITE_P(Results, StartOutcome,
                         testing::Values(StartCase{33, false, false, " 运行程序〖/x/app〗。"},
                                         StartCase{42, false, false, " 运行程序〖/x/app〗。"},
                                         StartCase{32, false, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{2, false, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{31, false, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{33, true, false, " 运行程序〖/x/app〗失败。"},
                                         StartCase{33, false, true, " 运行程序〖/x/app〗失败。"}));

struct ErrorCase {
    const char* name;
    int failingWalk;
    int failingRebuild;
    const char* failingLine;
    std::vector<const char*> calls;
};

class ErrorOutsideTheGuardedSteps : public testing::TestWithParam<ErrorCase> {};

// The rows after the error wait for the next pass; a pass that had begun still ends as a pass does.
TEST_P(ErrorOutsideTheGuardedSteps, EndsThePassThere) {
    MonitorList rows;
    rows.append({"/x/running", "running", "0", {}});
    rows.append({"/x/absent", "absent", "0", {}});
    RecordingHost host;
    host.walks = {{{1, "/y/running"}}};
    host.startResult = 2;
    host.failingWalk = GetParam().failingWalk;
    host.failingRebuild = GetParam().failingRebuild;
    if (GetParam().failingLine)
        host.failingLogLines = {QString::fromUtf8(GetParam().failingLine)};
    MonitorPass pass(rows, host);
    pass.begin();
    EXPECT_FALSE(pass.isRunning());
    QStringList expected;
    for (const char* call : GetParam().calls)
        expected << QString::fromUtf8(call);
    EXPECT_EQ(host.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorOutsideTheGuardedSteps,
    testing::Values(
        // Before the pass has begun: its timer is left as it was, and nothing is logged.
        ErrorCase{"FirstWalk", 1, 0, nullptr, {"walk"}},
        ErrorCase{"FirstRebuild", 0, 1, nullptr, {"walk", "rebuild"}},
        // A running row's rebuild.
        ErrorCase{"RowRebuild", 0, 2, nullptr, {"walk", "rebuild", "begins", "rebuild", "ends"}},
        // The failure line of a start.
        ErrorCase{"FailureLine", 0, 0, " 运行程序〖/x/absent〗失败。",
                  {"walk", "rebuild", "begins", "rebuild", "start /x/absent", "ends"}}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(PassFixture, AWalkThatFailsForARowEndsThePass) {
    add("/x/first", "0");
    add("/x/second", "0");
    host.failingWalk = 2; // the walk after the first row's start
    host.startResult = 2;
    runPass();
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "start /x/first",
                                       QStringLiteral("log 运行程序〖/x/first〗失败。"), "walk", "ends"}));
}

TEST_F(PassFixture, WaitsForALateWalkAndGoesOnWhereItStopped) {
    add("/x/app", "0");
    host.answerLater = true;
    MonitorPass pass(rows, host);
    pass.begin();
    EXPECT_TRUE(pass.isRunning());
    EXPECT_EQ(host.calls, QStringList{"walk"});
    // A second tick while it waits starts nothing more.
    pass.begin();
    EXPECT_EQ(host.calls, QStringList{"walk"});
    EXPECT_TRUE(host.deliver());
    EXPECT_FALSE(pass.isRunning());
    EXPECT_EQ(host.calls, (QStringList{"walk", "rebuild", "begins", "start /x/app",
                                       QStringLiteral("log 运行程序〖/x/app〗。"), "ends"}));
}

// Twenty rows at a time, then the window's turn; rows removed meanwhile are not visited, rows added
// wait for the next pass, whether the pass waits for its turn or for a walk.
TEST_F(PassFixture, TheWindowGetsATurnEveryTwentyRowsAndThePassFollowsEditsMeanwhile) {
    QStringList expected;
    for (int row = 0; row < 45; ++row)
        add(QStringLiteral("/x/row%1").arg(row), "2"); // absent, and neither started nor ended
    add("/x/starts", "0");
    add("/x/removed while walking", "2");
    add("/x/last", "2");
    host.answerLater = true;
    MonitorPass pass(rows, host);
    pass.begin();
    EXPECT_TRUE(host.deliver()); // the first walk
    for (int row = 0; row < 20; ++row)
        expected << QStringLiteral("/x/row%1").arg(row);
    EXPECT_EQ(host.tested, expected);
    EXPECT_EQ(host.calls.constLast(), "turn");

    rows.remove(20); // the next one
    rows.remove(5);  // visited already
    rows.append({"/x/added", "/x/added", "2", {}});
    EXPECT_TRUE(host.deliver());
    for (int row = 21; row < 41; ++row)
        expected << QStringLiteral("/x/row%1").arg(row);
    EXPECT_EQ(host.tested, expected);
    EXPECT_TRUE(host.deliver());
    expected << "/x/row41" << "/x/row42" << "/x/row43" << "/x/row44" << "/x/starts";
    EXPECT_EQ(host.tested, expected);
    EXPECT_EQ(host.calls.constLast(), "walk"); // after the start

    rows.remove(rows.count() - 3); // "/x/removed while walking"
    EXPECT_TRUE(host.deliver());
    expected << "/x/last";
    EXPECT_EQ(host.tested, expected);
    EXPECT_FALSE(pass.isRunning());
    EXPECT_EQ(host.calls.count("turn"), 2);
    EXPECT_EQ(host.calls.constLast(), "ends");
}

TEST_F(PassFixture, AnAbandonedPassTakesNoFurtherStep) {
    add("/x/app", "0");
    host.answerLater = true;
    MonitorPass pass(rows, host);
    pass.begin();
    pass.abandon();
    EXPECT_FALSE(pass.isRunning());
    EXPECT_TRUE(host.deliver());
    EXPECT_EQ(host.calls, QStringList{"walk"});
    // The next pass is a pass of its own.
    pass.begin();
    EXPECT_TRUE(host.deliver());
    EXPECT_EQ(host.calls.mid(1, 3), (QStringList{"walk", "rebuild", "begins"}));
}

} // namespace
} // namespace tarvonel::monitor
