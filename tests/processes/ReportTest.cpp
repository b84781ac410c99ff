/*
 * Checks how ProcessReport turns rows of the process list into report lines, GBK file bytes, a
 * document title and rows for the module list. The earlier tests feed it a table of modules and a
 * fixed time, so the expected text can be written out in full. The later ones start real programs
 * and compare the report with the machine's own module walk. In both, SaveToTxt builds the report
 * first, and the test then reads what it left behind.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <ostream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "processes/ProcessId.h"
#include "processes/ProcessReport.h"
#include "text/Gbk.h"

extern char** environ;

// GoogleTest finds these overloads by argument-dependent lookup, so they stand in the global
// namespace beside the Qt types and not in tarvonel. Without them a failed comparison would print
// the text element by element.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// Hex, because GBK bytes are mostly not valid UTF-8 and would be unreadable as text in a failure
// message.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toHex(' ').toStdString() << '"';
}

namespace tarvonel {
namespace {

using platform::ModuleEntry;

const ReportMaker maker{QStringLiteral("Tarvonel 开发组"), QStringLiteral("https://tarvonel.example.org/"),
                        QStringLiteral("feedback@tarvonel.example.org")};
// The hour has one digit and the minute and second are below ten, so the expected "9:05:07" shows
// that the hour is not padded while the others are.
const QDateTime when(QDate(2026, 12, 22), QTime(9, 5, 7));
const QString dashes = QStringLiteral("—").repeated(31);

// A module walk from a table; an ID it does not hold is refused (an empty walk), one in `broken`
// breaks off with an error.
struct FakeWalk {
    std::map<std::uint32_t, std::vector<ModuleEntry>> modules;
    std::vector<std::uint32_t> broken;

    // Looks in `broken` first, so an ID held in both tables throws. find() keeps the call const
    // and adds no entry for an unknown ID, as operator[] would.
    std::vector<ModuleEntry> operator()(std::uint32_t processId) const {
        if (std::find(broken.begin(), broken.end(), processId) != broken.end())
            throw std::runtime_error("walk broke off");
        const auto found = modules.find(processId);
        return found == modules.end() ? std::vector<ModuleEntry>{} : found->second;
    }
};

// The name is what follows the last slash: in "/usr/bin/first" that slash is at 8, so mid(9) gives
// "first". Without a slash lastIndexOf gives -1, and mid(0) keeps the whole text.
ModuleEntry module(std::uint32_t processId, const QString& path) {
    return {0x77, processId, path.mid(path.lastIndexOf('/') + 1), path};
}

ListRow row(const QString& path, std::uint32_t processId) {
    return {path.mid(path.lastIndexOf('/') + 1), formatProcessId(processId), path};
}

TEST(AddChr, RepeatsTheTextAndGivesNothingForNoCount) {
    // The count is of whole texts, not of characters or bytes: "ab" once stays two characters, and
    // "—" twice is two dashes although they take six bytes in UTF-8.
    const struct {
        int count;
        const char* text;
        const char* expected;
    } cases[] = {{3, " ", "   "}, {2, "—", "——"}, {1, "ab", "ab"}, {0, "—", ""}, {-4, " ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(AddChr(c.count, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.count;
}

// The whole saved file, byte for byte: heading, processes with their modules, the maker's lines.
TEST(ProcessReport, SavedBytesFollowTheLayout) {
    FakeWalk walk;
    walk.modules[0x4D2] = {module(0x4D2, "/opt/看门/看门程序"), module(0x4D2, "/usr/lib/x86_64-linux-gnu/libc.so.6")};
    ProcessReport report(walk, maker);
    // The table has no entry for 0x10, so the second row's walk comes back empty and its line
    // stands in the file without module lines.
    report.SaveToTxt({row("/opt/看门/看门程序", 0x4D2), {"kworker/0:1", "0010", "kworker/0:1"}}, when);

    // One line of the file per line here.
    // clang-format off
    const QByteArray kanmen = "\xBF\xB4\xC3\xC5";                // 看门
    const QByteArray program = kanmen + "\xB3\xCC\xD0\xF2";      // 看门程序
    const QByteArray rule = QByteArray("\xA1\xAA").repeated(31); // 31 "—"
    // The date is split into adjacent literals because a hex escape takes in every hex digit after
    // it: "\xEA12" would be read as one escape that is out of range. Every line ends in CR LF, the
    // last one too.
    const QByteArray expected =
        "Tarvonel" + QByteArray(30, ' ') + "2026\xC4\xEA" "12\xD4\xC2" "22\xC8\xD5 9:05:07\r\n" +
        rule + "\r\n" +
        " \r\n" +
        "/opt/" + kanmen + "/" + program + "   04D2\r\n" +
        "   /opt/" + kanmen + "/" + program + "\r\n" +
        "   /usr/lib/x86_64-linux-gnu/libc.so.6\r\n" +
        "kworker/0:1   0010\r\n" +
        rule + "\r\n" +
        "Tarvonel \xBF\xAA\xB7\xA2\xD7\xE9\r\n" +
        "https://tarvonel.example.org/\r\n" +
        "E_Mail:feedback@tarvonel.example.org\r\n";
    // clang-format on
    EXPECT_EQ(report.fileBytes(), expected);
}

TEST(ProcessReport, EmptyProcessListGivesHeadingAndMakerLinesOnly) {
    ProcessReport report(FakeWalk{}, maker);
    report.SaveToTxt({}, when);
    const QStringList expected{"Tarvonel" + QString(30, ' ') + QStringLiteral("2026年12月22日 9:05:07"),
                               dashes,
                               " ",
                               dashes,
                               maker.name,
                               maker.homePage,
                               "E_Mail:" + maker.mailAddress};
    EXPECT_EQ(report.ProcReport, expected);
    // No value differs from an empty list: a last row whose walk is refused gives an empty list,
    // as a case further down shows.
    EXPECT_FALSE(report.moduleRows.has_value()); // the module list stays as it was
}

// Each case: the rows of the process list, and the lines and module list the report must give.
struct RowsCase {
    const char* what;
    std::vector<ListRow> rows;
    QStringList body;                // the lines between the heading and the closing rule
    std::vector<ListRow> moduleRows; // the module list afterwards
};

// Holds no state of its own; each case builds its own walk and report, so no case can affect
// another.
class ReportRows : public testing::TestWithParam<RowsCase> {};

TEST_P(ReportRows, ListEveryRowAndShowTheLastProcessesModules) {
    // 0x100 and 0x200 have two modules each, 0x666 throws, and any other ID gives an empty walk.
    FakeWalk walk;
    walk.modules[0x100] = {module(0x100, "/usr/bin/first"), module(0x100, "/usr/lib/libfirst.so")};
    walk.modules[0x200] = {module(0x200, "/usr/bin/second"), module(0x200, "/usr/lib/libsecond.so.1")};
    walk.broken = {0x666};
    ProcessReport report(walk, maker);
    report.SaveToTxt(GetParam().rows, when);

    // Seven lines are fixed: heading, rule and a line of one space before the body, a rule and the
    // maker's three lines after it. Two processes with two modules each give a body of 6 and a
    // report of 13 lines.
    ASSERT_EQ(report.ProcReport.size(), GetParam().body.size() + 7);
    EXPECT_EQ(report.ProcReport.mid(3, GetParam().body.size()), GetParam().body);
    EXPECT_EQ(report.ProcReport.mid(3 + GetParam().body.size()),
              (QStringList{dashes, maker.name, maker.homePage, "E_Mail:" + maker.mailAddress}));
    // Every case has at least one row, so a value is due even where the list in it is empty. The
    // assertion must come before the dereference below.
    ASSERT_TRUE(report.moduleRows.has_value());
    const std::vector<ListRow>& shown = *report.moduleRows;
    // Stops on a difference in length, since the loop indexes both lists with the same i.
    ASSERT_EQ(shown.size(), GetParam().moduleRows.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].name, GetParam().moduleRows[i].name);
        EXPECT_EQ(shown[i].id, GetParam().moduleRows[i].id);
        EXPECT_EQ(shown[i].path, GetParam().moduleRows[i].path);
    }
}

// The order of rows matters, as the last one decides the module list: a refused walk at the end
// empties it, while a broken walk before a good one leaves no trace in it. The ID in the last case
// is not in the table, so only the process's own line is expected.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReportRows,
    testing::Values(
        RowsCase{"two processes: the module list holds the last one's modules under its own ID",
                 {row("/usr/bin/first", 0x100), row("/usr/bin/second", 0x200)},
                 {"/usr/bin/first   0100", "   /usr/bin/first", "   /usr/lib/libfirst.so", "/usr/bin/second   0200",
                  "   /usr/bin/second", "   /usr/lib/libsecond.so.1"},
                 {{"second", "0200", "/usr/bin/second"}, {"libsecond.so.1", "0200", "/usr/lib/libsecond.so.1"}}},
        RowsCase{"a refused module walk gives the process's own line and leaves the module list empty",
                 {row("/usr/bin/first", 0x100), {"kthreadd", "0002", "kthreadd"}},
                 {"/usr/bin/first   0100", "   /usr/bin/first", "   /usr/lib/libfirst.so", "kthreadd   0002"},
                 {}},
        RowsCase{
            "a walk that breaks off ends that row's lines and the next row goes on",
            {row("/usr/bin/broken", 0x666), row("/usr/bin/second", 0x200)},
            {"/usr/bin/broken   0666", "/usr/bin/second   0200", "   /usr/bin/second", "   /usr/lib/libsecond.so.1"},
            {{"second", "0200", "/usr/bin/second"}, {"libsecond.so.1", "0200", "/usr/lib/libsecond.so.1"}}},
        RowsCase{
            "an ID above 7FFFFFFF reads back whole", {{"big", "FFFFFFFE", "/opt/big"}}, {"/opt/big   FFFFFFFE"}, {}}),
    [](const testing::TestParamInfo<RowsCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ProcessReport, EveryBuildStartsAfresh) {
    FakeWalk walk;
    walk.modules[0x100] = {module(0x100, "/usr/bin/first")};
    ProcessReport report(walk, maker);
    report.SaveToTxt({row("/usr/bin/first", 0x100)}, when);
    // The first build gives 7 + 2 = 9 lines, so a report that kept them would now have 16. Three
    // seconds after 9:05:07 the heading must read 9:05:10.
    report.SaveToTxt({}, when.addSecs(3));
    EXPECT_EQ(report.ProcReport.size(), 7);
    EXPECT_TRUE(report.ProcReport.first().endsWith(" 9:05:10"));
    EXPECT_FALSE(report.moduleRows.has_value());
}

TEST(ProcessReport, DocumentTitleIsTheReportOnOneLineWithinTheSpoolersLimit) {
    FakeWalk walk;
    std::vector<ListRow> rows;
    // Gives 64 rows with one module each. The Chinese characters take three bytes each in UTF-8,
    // so a limit counted in characters would let the title grow too long.
    for (std::uint32_t id = 0x100; id < 0x140; ++id) {
        rows.push_back(row(QStringLiteral("/opt/看门程序/进程%1").arg(id), id));
        walk.modules[id] = {module(id, QStringLiteral("/usr/lib/库%1.so").arg(id))};
    }
    for (const size_t count : {size_t(0), size_t(1), rows.size()}) {
        ProcessReport report(walk, maker);
        report.SaveToTxt({rows.begin(), rows.begin() + count}, when);
        const QString title = report.documentTitle();
        const QString whole = report.ProcReport.join(' ');
        EXPECT_TRUE(whole.startsWith(title)) << count;
        EXPECT_LE(title.toUtf8().size(), 255) << count;
        if (title.size() < whole.size()) { // cut only where the next character would pass the limit
            // A title may end at 253 or 254 bytes when a three-byte character comes next. Taking
            // one UTF-16 unit is enough here, as no text in the report needs a surrogate pair.
            EXPECT_GT((title + whole.at(title.size())).toUtf8().size(), 255) << count;
        }
        EXPECT_FALSE(title.contains('\r') || title.contains('\n')) << count;
    }
}

TEST(ProcessReport, DefaultFileNameCarriesTheLongDate) {
    EXPECT_EQ(ProcessReport::defaultFileName(QDate(2026, 12, 22)), QStringLiteral("proc2026年12月22日.txt"));
    // Month and day below ten carry no leading zero.
    EXPECT_EQ(ProcessReport::defaultFileName(QDate(2027, 1, 5)), QStringLiteral("proc2027年1月5日.txt"));
}

// --- against the real machine ------------------------------------------------------------------

// A copy of the sleeper under a chosen name, running until the test ends.
class Sleeper {
public:
    explicit Sleeper(const QString& path) : path_(path) {
        QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path);
        // The program can be started only with execute permission, so it is set here whatever mode
        // the copy was given.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        int output[2];
        // With close-on-exec the child keeps just the duplicate made as its standard output. Once
        // the parent has closed its own write end, a child that exits silently ends the read below
        // instead of blocking it for good.
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // argv points into this buffer, so it must be a named variable that lives until the spawn
        // call returns.
        QByteArray program = QFile::encodeName(path);
        char* argv[] = {program.data(), nullptr};
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        // The kernel finishes the exec (name, libraries) before the sleeper can say it is ready.
        char ready[6];
        // Blocks until the child writes or its output closes. An error counts as not ready too:
        // the -1 from read becomes a huge unsigned value in the comparison with sizeof.
        if (pid_ > 0 && ::read(output[0], ready, sizeof ready) != sizeof ready)
            pid_ = -1;
        ::close(output[0]);
    }
    ~Sleeper() {
        // The check matters beyond skipping needless work: kill with -1 would signal every process
        // the user may signal. Waiting afterwards reaps the child, so no zombie stays for a later
        // process walk.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }
    const QString& path() const { return path_; }

private:
    QString path_;
    pid_t pid_ = -1;
};

TEST(ProcessReportOnThisMachine, EveryProcessWithItsModules) {
    QTemporaryDir folder;
    // Declared after the folder, so the sleepers are destroyed first and have ended before their
    // files are removed.
    const Sleeper watcher(folder.filePath(QStringLiteral("看门程序")));
    const Sleeper other(folder.filePath(QStringLiteral("other")));
    ASSERT_GT(watcher.id(), 0u);
    ASSERT_GT(other.id(), 0u);

    platform::Os& os = platform::systemOs();
    std::vector<ListRow> rows;
    for (const platform::ProcessEntry& entry : os.walkProcesses())
        rows.push_back(processRow(entry));
    ProcessReport report([&os](std::uint32_t id) { return os.walkModules(id); }, maker);
    report.SaveToTxt(rows, QDateTime::currentDateTime());

    // Every row has its line, in list order.
    qsizetype at = 3;
    for (const ListRow& shown : rows) {
        // The search starts past the three heading lines and moves one beyond each hit, so rows
        // with equal text need a line each and the order must hold. A missing line gives -1 and
        // fails the assertion.
        const qsizetype found = report.ProcReport.indexOf(shown.path + "   " + shown.id, at);
        ASSERT_GE(found, at) << shown.path.toStdString();
        at = found + 1;
    }
    // A sleeper's line is followed by its modules, its own file first.
    for (const Sleeper* sleeper : {&watcher, &other}) {
        const qsizetype line = report.ProcReport.indexOf(sleeper->path() + "   " + formatProcessId(sleeper->id()));
        ASSERT_GE(line, 0);
        // This second walk must agree with the one made for the report, which holds as long as the
        // sleeper loads nothing in between.
        const std::vector<ModuleEntry> modules = os.walkModules(sleeper->id());
        ASSERT_GE(modules.size(), 2u);
        EXPECT_EQ(modules.front().exePath, sleeper->path());
        for (size_t i = 0; i < modules.size(); ++i)
            EXPECT_EQ(report.ProcReport.at(line + 1 + qsizetype(i)), "   " + modules[i].exePath);
    }
    // The module list carries the last row's ID throughout.
    ASSERT_TRUE(report.moduleRows.has_value());
    for (const ListRow& shown : *report.moduleRows)
        EXPECT_EQ(shown.id, rows.back().id);
}

// A file name is data: one with a line break and a tab neither splits its row nor makes a line
// of its own in the saved report; the module list keeps the name as it is.
TEST(ProcessReportOnThisMachine, ANameWithALineBreakSplitsNoRow) {
    QTemporaryDir folder;
    const Sleeper forger(folder.filePath(QStringLiteral("evil\r\n2027年 FAKE\tLINE")));
    ASSERT_GT(forger.id(), 0u);
    ProcessReport report([](std::uint32_t id) { return platform::systemOs().walkModules(id); }, maker);
    report.SaveToTxt({row(forger.path(), forger.id())}, when);

    // The file ends in CR LF, so the split leaves an empty last piece, which takeLast removes:
    // "a\r\nb\r\n" gives "a", "b" and "".
    QStringList lines = text::fromGbk(report.fileBytes()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    // The doubled backslashes stand for real ones: each control character must appear in the file
    // as a backslash and a letter.
    const QString shown = folder.filePath(QStringLiteral("evil\\r\\n2027年 FAKE\\tLINE"));
    EXPECT_EQ(lines.count(shown + "   " + formatProcessId(forger.id())), 1);
    EXPECT_GE(lines.count("   " + shown), 1);
    for (const QString& line : lines) {
        // A lone CR or LF would survive the split at CR LF, so each line is searched for them. Had
        // the whole pair got through, the rest of the name would start a line of its own with
        // "2027年", which the next check catches.
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.contains(u'\t')) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("2027年"))) << line.toStdString();
    }
    ASSERT_TRUE(report.moduleRows.has_value());
    EXPECT_EQ(report.moduleRows->front().path, forger.path());
}

TEST(ProcessReportOnThisMachine, TheModuleListEndsWithTheLastRowsProcess) {
    QTemporaryDir folder;
    const Sleeper first(folder.filePath("first"));
    const Sleeper last(folder.filePath("last"));
    ProcessReport report([](std::uint32_t id) { return platform::systemOs().walkModules(id); }, maker);
    report.SaveToTxt({row(first.path(), first.id()), row(last.path(), last.id())}, when);
    ASSERT_TRUE(report.moduleRows.has_value());
    // The program's own file and at least one library; this also makes front() valid below.
    ASSERT_GE(report.moduleRows->size(), 2u);
    EXPECT_EQ(report.moduleRows->front().name, "last");
    EXPECT_EQ(report.moduleRows->front().path, last.path());
    for (const ListRow& shown : *report.moduleRows)
        EXPECT_EQ(shown.id, formatProcessId(last.id()));
}

} // namespace
} // namespace tarvonel
