#include "monitor/MonitorPassTest.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "eventlog/LogPage.h"
#include "monitor/MonitorFixture.h"
#include "platform/ExecuteFile.h"
#include "platform/linux/LinuxOs.h"
#include "support/ShownLogPage.h"

using namespace tarvonel;

namespace {

const QString refreshed = QStringLiteral(" 刷新进程...");

QString closed(const QString& path) { return QStringLiteral(" 关闭程序〖") + path + QStringLiteral("〗。"); }
QString started(const QString& path) { return QStringLiteral(" 运行程序〖") + path + QStringLiteral("〗。"); }
QString notStarted(const QString& path) { return QStringLiteral(" 运行程序〖") + path + QStringLiteral("〗失败。"); }

// One pass, and the log's messages it wrote.
QStringList passMessages(MonitorSetup& s) {
    const int before = static_cast<int>(s.lines().size());
    s.pass();
    return s.messagesAfter(before);
}

QString lastShownLine(MonitorSetup& s) {
    return s.form->LogTabSheet->LogoMemo->toPlainText().trimmed().split('\n').last();
}

// The system refuses one walk of the processes, as it would under a shortage of files.
class FailingWalkOs : public platform::LinuxOs {
public:
    std::vector<platform::ProcessEntry> walkProcesses() override {
        if (++walks == failingWalk)
            throw OsError("walk /proc", EMFILE);
        return LinuxOs::walkProcesses();
    }
    // Set by the test, counted on the walker's thread.
    std::atomic<int> failingWalk{0};
    std::atomic<int> walks{0};
};

QByteArray commandLine(std::uint32_t id) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(id));
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

} // namespace

void MonitorPassTest::threeRunningCopiesInModeCloseTakeThreePasses() {
    MonitorSetup s;
    // The row names the program in small letters; the copies run under capitals.
    const QString row = s.sleeperNamed(runName("monitor-watcher"));
    const QString running = s.sleeperNamed(runName("Monitor-Watcher"));
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(s.start(running));
    QVERIFY(std::count(ids.begin(), ids.end(), 0u) == 0);
    s.addRow(row, "1");

    for (int pass = 0; pass < 3; ++pass) {
        // The one lowest in the process list goes first: the list shows the processes in walk order.
        std::vector<std::uint32_t> walkOrder = s.runningFromFolder(running);
        QCOMPARE(walkOrder.size(), size_t(3 - pass));
        QCOMPARE(passMessages(s), (QStringList{refreshed, closed(row), refreshed}));
        QVERIFY(s.waitForEnd(walkOrder.back()));
        walkOrder.pop_back();
        for (std::uint32_t id : walkOrder)
            QVERIFY(s.isRunning(id));
    }
    QCOMPARE(passMessages(s), QStringList{refreshed});
}

void MonitorPassTest::anAbsentProgramInModeOpenIsStartedOnce() {
    MonitorSetup s;
    const QString program = s.sleeperNamed(runName(QStringLiteral("监控测试看门程序")));
    s.addRow(program, "0");
    QCOMPARE(passMessages(s), (QStringList{refreshed, started(program)}));
    const std::uint32_t id = s.waitForProcessOf(program);
    QVERIFY(id);
    // Running now: only the rebuild, nothing of its own, and no second copy.
    QCOMPARE(passMessages(s), (QStringList{refreshed, refreshed}));
    QCOMPARE(s.runningFromFolder(program), std::vector<std::uint32_t>{id});
    // Once it has ended it is started again, and no zombie of it counts as running.
    ::kill(static_cast<pid_t>(id), SIGTERM);
    QVERIFY(MonitorSetup::waitUntilGone(id));
    QCOMPARE(passMessages(s), (QStringList{refreshed, started(program)}));
}

void MonitorPassTest::aProgramThatCannotStartFailsOnEveryPass_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("deleted after it was listed") << "deleted";
    QTest::newRow("a document no program takes") << "document";
    QTest::newRow("a file the system cannot run") << "no format";
}

void MonitorPassTest::aProgramThatCannotStartFailsOnEveryPass() {
    QFETCH(QString, kind);
    MonitorSetup s;
    QString path;
    if (kind == "deleted") {
        path = s.sleeperNamed(runName("monitor-deleted"));
        s.addRow(path, "0");
        QFile::remove(path);
    } else if (kind == "document") {
        path = s.folder.makeFile(QStringLiteral("说明.txt"), "text");
        s.addRow(path, "0");
    } else {
        path =
            s.folder.makeFile(runName("monitor-no-format"), "touch " + QFile::encodeName(s.folderPath()) + "/marker\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        s.addRow(path, "0");
    }
    for (int pass = 0; pass < 2; ++pass)
        QCOMPARE(passMessages(s), (QStringList{refreshed, notStarted(path)}));
    QVERIFY(!QFile::exists(s.folderPath() + "/marker"));
}

void MonitorPassTest::rowsWithNothingToDoWriteNothingOfTheirOwn() {
    MonitorSetup s;
    const QString runner = s.sleeperNamed(runName("monitor-runner"));
    const std::uint32_t id = s.start(runner);
    QVERIFY(id);
    s.addRow(runner, "0");                                           // running, mode open
    s.addRow(s.sleeperNamed(runName("monitor-absent")), "1");        // not running, mode close
    s.addRow(s.folderPath() + "/" + runName("MONITOR-RUNNER"), "2"); // running, a mode of neither kind
    s.addRow(s.sleeperNamed(runName("monitor-absent-too")), "x");    // not running, neither
    QCOMPARE(passMessages(s), (QStringList{refreshed, refreshed, refreshed}));
    QVERIFY(s.isRunning(id));
    QCOMPARE(s.runningFromFolder(), std::vector<std::uint32_t>{id});
}

// A walk serves several rows only until the pass itself starts or ends something: a later row of
// the same program then sees it as it is.
void MonitorPassTest::laterRowsSeeWhatEarlierRowsStarted() {
    MonitorSetup s;
    const QString program = s.sleeperNamed(runName("monitor-twice"));
    s.addRow(program, "0");
    s.addRow(program, "0"); // started by the row above: running, so not started a second time
    s.addRow(s.folderPath() + "/" + runName("MONITOR-TWICE"), "1"); // and then ended, in the same pass
    QCOMPARE(passMessages(s), (QStringList{refreshed, started(program), refreshed,
                                           closed(s.folderPath() + "/" + runName("MONITOR-TWICE")), refreshed}));
    // One copy was started, and that copy was ended.
    QTRY_VERIFY_WITH_TIMEOUT(s.runningFromFolder(program).empty(), kProcessLimitMs);
}

// Many programs are links (/usr/bin/python3 -> python3.11): the process runs under the target's name.
void MonitorPassTest::aRowWhosePathIsALinkSeesItsProgramRun() {
    MonitorSetup s;
    const QString target = s.sleeperNamed(runName("monitor-target-1.0"));
    const QString link = s.folderPath() + "/" + runName("monitor-link");
    QVERIFY(QFile::link(target, link));
    s.addRow(link, "0");
    // Started once through the link, and then seen running: never a second copy.
    QCOMPARE(passMessages(s), (QStringList{refreshed, started(link)}));
    const std::uint32_t id = s.waitForProcessOf(target);
    QVERIFY(id);
    QCOMPARE(passMessages(s), (QStringList{refreshed, refreshed}));
    QCOMPARE(s.runningFromFolder(), std::vector<std::uint32_t>{id});
    // In mode close the process of the target is ended.
    s.form->monitorList().clear();
    s.addRow(link, "1");
    QCOMPARE(passMessages(s), (QStringList{refreshed, closed(link), refreshed}));
    QVERIFY(MonitorSetup::waitUntilGone(id));
}

// A program that takes its time to end (here: it ignores the request) is still listed on the next
// pass; that pass ends the next instance instead of asking the same one again.
void MonitorPassTest::aProcessBeingEndedIsPassedOverForTheNext() {
    MonitorSetup s;
    const QString program = s.sleeperNamed(runName("monitor-stubborn"));
    const std::uint32_t first = s.start(program, {"--ignore-term"});
    const std::uint32_t second = s.start(program, {"--ignore-term"});
    QVERIFY(first && second);
    s.addRow(program, "1");
    QCOMPARE(passMessages(s), (QStringList{refreshed, closed(program), refreshed}));
    QCOMPARE(passMessages(s), (QStringList{refreshed, closed(program), refreshed}));
    // Both were asked, so both are forced to end once their grace period is over.
    QVERIFY(s.waitForEnd(first));
    QVERIFY(s.waitForEnd(second));
}

// The walks run off the window's thread: while the pass waits for one, the event loop goes on.
void MonitorPassTest::theWindowPaintsWhileThePassWaits() {
    MonitorSetup s;
    s.addRow(s.folderPath() + "/" + runName("absent"), "1");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    s.page->AppRunTimerTimer();
    QVERIFY(s.page->passRunning());
    QVERIFY(QTest::qWaitFor([&] { return !s.page->passRunning(); }, kProcessLimitMs));
    QVERIFY(ticks > 0);
    s.page->AppRunTimer->stop();
}

void MonitorPassTest::closingDuringAPassEndsIt() {
    MonitorSetup s;
    const QString program = s.sleeperNamed(runName("monitor-after-close"));
    s.addRow(program, "0");
    s.page->AppRunTimerTimer();
    QVERIFY(s.page->passRunning());
    s.form->close();
    const QStringList closedLog = s.lines();
    // The pass's walk comes back after the close and is dropped: the pass is over then, and
    // whatever it would have done next would have been done by then.
    QVERIFY(QTest::qWaitFor([&] { return !s.page->passRunning(); }, kProcessLimitMs));
    // Nothing after the close line, nothing started, and the timer stays off.
    QCOMPARE(s.lines(), closedLog);
    QVERIFY(s.runningFromFolder().empty());
    QVERIFY(!s.page->AppRunTimer->isActive());
}

void MonitorPassTest::anEmptyListOnlyRefreshes() {
    MonitorSetup s;
    showLogPageInFront(*s.form);
    const int before = static_cast<int>(s.lines().size());
    QVERIFY(s.runPassToItsEnd());
    // The timer is on again after the pass, whatever it was before.
    QVERIFY(s.page->AppRunTimer->isActive());
    QCOMPARE(s.page->AppRunTimer->interval(), 10000);
    s.page->AppRunTimer->stop();
    QCOMPARE(s.messagesAfter(before), QStringList{refreshed});
    QVERIFY(lastShownLine(s).endsWith(refreshed));
}

void MonitorPassTest::anErrorEndsThePassButTheTimerComesBack() {
    FailingWalkOs os;
    MonitorSetup s(os);
    const QString first = s.folderPath() + "/" + runName("first-missing");
    const QString second = s.folderPath() + "/" + runName("second-missing");
    s.addRow(first, "0");
    s.addRow(second, "0");
    // The first rebuild's walk goes through and serves the first row; the second row walks afresh
    // after the first row's start, and that walk fails.
    showLogPageInFront(*s.form);
    os.walks = 0;
    os.failingWalk = 2;
    const int before = static_cast<int>(s.lines().size());
    QVERIFY(s.runPassToItsEnd());
    QCOMPARE(os.walks, 2);
    QCOMPARE(s.messagesAfter(before), (QStringList{refreshed, notStarted(first)}));
    QVERIFY(s.page->AppRunTimer->isActive());
    s.page->AppRunTimer->stop();
    // The log page was reloaded at the end: it shows the row's line.
    QVERIFY(lastShownLine(s).endsWith(notStarted(first)));
}

void MonitorPassTest::anErrorInTheFirstRebuildLeavesTheTimerAlone() {
    FailingWalkOs os;
    MonitorSetup s(os);
    s.addRow(s.folderPath() + "/" + runName("missing"), "0");
    for (bool running : {true, false}) {
        if (running)
            s.page->AppRunTimer->start();
        else
            s.page->AppRunTimer->stop();
        os.walks = 0;
        os.failingWalk = 1;
        const int before = static_cast<int>(s.lines().size());
        QVERIFY(s.runPassToItsEnd());
        QCOMPARE(os.walks, 1);
        QCOMPARE(s.page->AppRunTimer->isActive(), running);
        QCOMPARE(s.messagesAfter(before), QStringList());
    }
    s.page->AppRunTimer->stop();
}

void MonitorPassTest::aTickAfterTheCloseDoesNothing() {
    MonitorSetup s;
    const QString program = s.sleeperNamed(runName("monitor-late"));
    s.addRow(program, "0");
    s.form->close();
    const QStringList closedLog = s.lines();
    s.page->AppRunTimerTimer();
    // Nothing after the log's close line, nothing started, and no further tick.
    QCOMPARE(s.lines(), closedLog);
    QVERIFY(s.runningFromFolder().empty());
    QVERIFY(!s.page->AppRunTimer->isActive());
}

void MonitorPassTest::executeFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a program with parameters")
        << "program"
        << R"(one "two words" 'three' ; $(id))" << executeStarted
        << QStringList{"one", "two words", "'three'", ";", "$(id)"}; // split as a command line, not as a shell
    // Far beyond 80 characters, each of the three texts.
    QTest::newRow("a long path and long parameters")
        << "long" << QString(300, 'x') << executeStarted << QStringList{QString(300, 'x')};
    QTest::newRow("a missing file") << "missing"
                                    << "" << executeNotFound << QStringList();
    QTest::newRow("an empty name") << "empty"
                                   << "" << executeNotFound << QStringList();
    // The offscreen desktop has no opener: no program takes the file.
    QTest::newRow("a document") << "document"
                                << "" << executeNoProgram << QStringList();
    QTest::newRow("a folder") << "folder"
                              << "" << executeNoProgram << QStringList();
    QTest::newRow("a file the system cannot run") << "no format"
                                                  << "" << executeFailed << QStringList();
}

void MonitorPassTest::executeFile() {
    QFETCH(QString, kind);
    QFETCH(QString, parameters);
    QFETCH(int, result);
    QFETCH(QStringList, arguments);
    MonitorSetup s;
    QString path;
    QString workFolder;
    if (kind == "program") {
        path = s.sleeperNamed(runName(QStringLiteral("带 空格 的程序")));
    } else if (kind == "long") {
        QString folder = s.folderPath();
        for (int i = 0; i < 4; ++i)
            folder += '/' + QString(60, QChar(u'长'));
        QVERIFY(QDir().mkpath(folder));
        path = folder + '/' + QString(60, 'p');
        QVERIFY(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path));
        workFolder = folder;
    } else if (kind == "missing") {
        path = s.folderPath() + "/missing";
    } else if (kind == "document") {
        path = s.folder.makeFile("note.txt", "text");
    } else if (kind == "folder") {
        path = s.folderPath();
    } else if (kind == "no format") {
        path = s.folder.makeFile("no-format", "exit 0\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QCOMPARE(ExecuteFile(platform::systemOs(), path, parameters, workFolder), result);
    if (result != executeStarted)
        return;
    const std::uint32_t id = s.waitForProcessOf(path);
    QVERIFY(id);
    QByteArray expected = QFile::encodeName(path) + '\0';
    for (const QString& argument : arguments)
        expected += argument.toUtf8() + '\0';
    // The walk can see the new program a moment before its arguments are in place: during exec the
    // kernel names the executable first.
    QTRY_COMPARE_WITH_TIMEOUT(commandLine(id), expected, 5000);
    if (!workFolder.isEmpty())
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(id)).symLinkTarget(), workFolder);
}
