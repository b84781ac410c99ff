#include "processes/ProcessPageTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <csignal>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/TProcessForm.h"
#include "eventlog/LogPage.h"
#include "monitor/MonitorPage.h"
#include "platform/linux/LinuxOs.h"
#include "processes/ProcessId.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"
#include "support/AsUser.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProcessListRows.h"
#include "support/ProgramFolder.h"
#include "support/ShownLogPage.h"
#include "widgets/SpinEdit.h"

using namespace tarvonel;

namespace {

// Real processes under chosen names: copies of the sleeper, and scripts run through their "#!" line.
class Children {
public:
    explicit Children(const QString& folder) : folder_(folder) {}
    // Ends and reaps whatever still runs, so that no child outlives its test or keeps running from
    // a folder about to be removed.
    ~Children() {
        for (auto& child : children_) {
            child->kill();
            child->waitForFinished(5000);
        }
    }

    // A process is listed under the file it runs, so a copy under another file name gives a
    // process of that name. QFile::copy does not overwrite: a name can be used once per folder.
    QString copySleeper(const QString& name) const {
        const QString path = folder_ + "/" + name;
        QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The loop keeps the script alive until it is killed. It prints nothing, so it has to be
    // started with sayReady false, or start would wait ten seconds and give 0.
    QString writeScript(const QString& name) const {
        const QString path = folder_ + "/" + name;
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nwhile :; do sleep 1; done\n");
        // Closing writes out the buffered text; the script must be complete on disk before
        // anything runs it.
        script.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Starts a program and waits until it runs; returns its process ID.
    std::uint32_t start(const QString& program, bool sayReady = true, const QStringList& arguments = {}) {
        // Owned here until the child is known to run. On either early return it is destroyed,
        // which also kills a child that started but stayed silent, and the caller gets 0, which is
        // no child's ID.
        auto child = std::make_unique<QProcess>();
        child->setProgram(program);
        child->setArguments(arguments);
        child->start();
        if (!child->waitForStarted(10000))
            return 0;
        // The first output shows that the program itself is up with its libraries loaded, so a
        // module walk made after this finds them.
        if (sayReady && !child->waitForReadyRead(10000))
            return 0;
        const auto id = static_cast<std::uint32_t>(child->processId());
        children_.push_back(std::move(child));
        return id;
    }
    // Matches the ID that QProcess reports now. That becomes 0 once QProcess has noticed the end,
    // so a test that needs the object afterwards must fetch it while the child runs.
    QProcess* byId(std::uint32_t id) const {
        for (const auto& child : children_)
            if (static_cast<std::uint32_t>(child->processId()) == id)
                return child.get();
        return nullptr;
    }
    // A child killed from outside still counts as Running until QProcess picks up its end, hence
    // the wait of up to ten seconds. An ID that belongs to no child gives false.
    bool hasEnded(std::uint32_t id) const {
        QProcess* child = byId(id);
        return child && (child->state() == QProcess::NotRunning || child->waitForFinished(10000));
    }

private:
    QString folder_;
    // Held by pointer, because a QProcess cannot be copied or moved and what byId returned must
    // stay valid when the vector grows.
    std::vector<std::unique_ptr<QProcess>> children_;
};

// Empty when no row has the ID, so the tests use it to ask whether a process is listed as well as
// to read its columns.
std::optional<ListRow> rowOf(const ProcessPage* page, std::uint32_t id) { return process_list::columnsOf(page, id); }

// The row number is looked up afresh on each call, since a refresh can move a process to another
// row. A failed QVERIFY normally leaves only this helper: the failure is recorded, but the calling
// test goes on.
void select(ProcessPage* page, std::uint32_t id) {
    const int row = process_list::rowWithId(page, id);
    QVERIFY(row >= 0);
    process_list::select(page, row);
}

// Refuses every request to end, as the system does for another user's process.
class RefusingOs : public platform::LinuxOs {
public:
    // Only the ending is replaced; walks still come from the real system, so the list holds real
    // rows with real start times. The request is counted and its start time kept for the test to
    // compare.
    platform::EndProcessResult endProcess(std::uint32_t, const QString&, std::uint64_t startTime) override {
        ++requests;
        askedStartTime = startTime;
        return platform::EndProcessResult::Refused;
    }
    int requests = 0;
    std::uint64_t askedStartTime = 0;
};

// Refuses the walk itself once asked to, as the system does when no descriptor is left.
class RefusedWalkOs : public platform::LinuxOs {
public:
    std::vector<platform::ProcessEntry> walkProcesses() override {
        if (refuse)
            throw OsError("process walk: open /proc", EMFILE);
        return LinuxOs::walkProcesses();
    }
    std::atomic<bool> refuse{false};
};

// Holds one walk of the walker's thread once it has walked, until the test lets it go on: its
// answer then comes after whatever the test posted meanwhile.
class HeldWalkOs : public platform::LinuxOs {
public:
    std::vector<platform::ProcessEntry> walkProcesses() override {
        std::vector<platform::ProcessEntry> walk = LinuxOs::walkProcesses();
        if (QThread::currentThread() != windowThread_ && hold.exchange(false)) {
            walked.release();
            goOn.acquire();
        }
        return walk;
    }
    std::atomic<bool> hold{false};
    QSemaphore walked;
    QSemaphore goOn;

private:
    QThread* const windowThread_ = QThread::currentThread();
};

// The order of the members matters: they are destroyed from last to first, so the form goes before
// the children, and the children are dead before their folder is removed.
struct Setup {
    ProgramFolder folder;
    Children children{folder.dir.path()};
    std::unique_ptr<TProcessForm> form;
    // Belongs to the form and is valid only as long as the form is.
    ProcessPage* page = nullptr;

    explicit Setup(platform::Os& os = platform::systemOs()) {
        // The form gets the same folder that logLinesEndingWith reads and the children run from.
        form = std::make_unique<TProcessForm>(os, folder.dir.path());
        page = form->ProcTabSheet;
    }
    ~Setup() {
        // Lowered before the close, so whatever closing runs already finds it false. The folder
        // still exists at this point, because members are destroyed only after this body.
        form->state().CleanFlag = false;
        form->close();
    }
    // Compares only the end of a line, leaving out whatever stands before the message. Expected
    // messages begin with their separating space, so a longer word ending the same way does not
    // match.
    int logLinesEndingWith(const QString& message) const {
        int count = 0;
        for (const QString& line : folder.logLines())
            count += line.endsWith(message) ? 1 : 0;
        return count;
    }
};

} // namespace

void ProcessPageTest::refreshListsEveryProcessAndSelectsNothing() {
    Setup s;
    const QString watcher = s.children.copySleeper(QStringLiteral("看门程序"));
    const std::uint32_t first = s.children.start(watcher);
    const std::uint32_t second = s.children.start(watcher);
    const QString script = s.children.writeScript("watch.sh");
    const std::uint32_t scripted = s.children.start(script, false);
    QVERIFY(first && second && scripted);
    showLogPageInFront(*s.form);

    s.page->RefreshButtonClick();
    for (std::uint32_t id : {first, second}) {
        const std::optional<ListRow> row = rowOf(s.page, id);
        QVERIFY(row);
        QCOMPARE(row->name, QStringLiteral("看门程序"));
        QCOMPARE(row->path, watcher); // two rows from one file: same path, different IDs
        QCOMPARE(parseProcessId(row->id), std::optional<std::uint32_t>(id));
    }
    // A script shows under its own path, so the monitor can tell it runs.
    QTRY_VERIFY_WITH_TIMEOUT((s.page->RefreshButtonClick(), rowOf(s.page, scripted) &&
                                                                 rowOf(s.page, scripted)->path == script),
                             10000);
    QCOMPARE(rowOf(s.page, scripted)->name, QStringLiteral("watch.sh"));

    QVERIFY(process_list::nothingSelected(s.page));
    QVERIFY(s.logLinesEndingWith(QStringLiteral(" 刷新进程...")) >= 1);
    // The log page was reloaded: its last line is the refresh.
    QVERIFY(s.form->LogTabSheet->LogoMemo->toPlainText().trimmed().endsWith(QStringLiteral(" 刷新进程...")));
}

// No walk to be had: the refresh stops before it changes anything, and a restore that refreshes
// still shows the window.
void ProcessPageTest::aRefreshWithoutAWalkLeavesTheListAndTheRestoreGoesOn() {
    RefusedWalkOs os;
    Setup s(os);
    s.page->RefreshButtonClick();
    const int rows = s.form->processList().count();
    QVERIFY(rows > 0);
    const int refreshes = s.logLinesEndingWith(QStringLiteral(" 刷新进程..."));
    os.refuse = true;
    s.page->RefreshButtonClick();
    QCOMPARE(s.form->processList().count(), rows);
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 刷新进程...")), refreshes);
    s.form->RestoreForm();
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.form->processList().count(), rows);
}

void ProcessPageTest::choosingARowShowsItsModules() {
    Setup s;
    const QString watcher = s.children.copySleeper("watcher");
    const std::uint32_t id = s.children.start(watcher);
    const std::uint32_t other = s.children.start(s.children.copySleeper("other"));
    s.page->RefreshButtonClick();
    select(s.page, id);
    // The selection was made in code, without a mouse, so the click handler is called by hand.
    s.page->ProcListViewClick();
    // The program's own file comes first and at least one shared library follows. Column 2 holds
    // the path.
    QVERIFY(s.page->DllListView->topLevelItemCount() >= 2);
    QCOMPARE(s.page->DllListView->topLevelItem(0)->text(2), watcher);
    QVERIFY(s.page->ProcListView->toolTip().startsWith(watcher));

    // A refresh keeps the module list and selects nothing.
    s.page->RefreshButtonClick();
    QVERIFY(process_list::nothingSelected(s.page));
    QCOMPARE(s.page->DllListView->topLevelItem(0)->text(2), watcher);

    // Moving on with the keyboard reloads at the key's release.
    select(s.page, other);
    s.page->ProcListView->setFocus();
    // Only the release is sent: a full key click would also press Down and could move the
    // selection off the row just chosen.
    QTest::keyRelease(s.page->ProcListView, Qt::Key_Down);
    QCOMPARE(s.page->DllListView->topLevelItem(0)->text(2), s.children.byId(other)->program());
}

void ProcessPageTest::endingRemovesTheRowWithoutRebuildAndLogs() {
    Setup s;
    const std::uint32_t id = s.children.start(s.children.copySleeper(QStringLiteral("要结束的")));
    s.page->RefreshButtonClick();
    // The number of processes on the machine is not known beforehand, so the count is compared
    // with itself. Exactly one less can be relied on only because ending takes out one row without
    // a new walk, which would also bring in unrelated processes that came or went.
    const int rowsBefore = process_list::count(s.page);
    select(s.page, id);
    s.page->ProcListViewClick();
    const QString shownModule = s.page->DllListView->topLevelItem(0)->text(2);

    MessageBoxAnswerer answerer;
    // Has to be queued first: click() comes back only after the question has been answered.
    answerer.answerNextBox(QMessageBox::Yes);
    s.page->KillButton->click();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("你真的想终止【要结束的】吗?"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("警告"));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Question);
    // No is the default, so a stray Enter ends nothing.
    QCOMPARE(answerer.boxes()[0].defaultButton, QStringLiteral("否(&N)"));
    QVERIFY(s.children.hasEnded(id));
    QCOMPARE(process_list::count(s.page), rowsBefore - 1);
    QVERIFY(!rowOf(s.page, id));
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 杀掉进程页进程〖要结束的〗。")), 1);
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 刷新进程...")), 1); // no rebuild
    // No neighbour inherits the selection: the next Del must not end an unrelated process.
    QVERIFY(process_list::nothingSelected(s.page));
    QVERIFY(!s.page->selectedProcess());
    QCOMPARE(s.page->DllListView->topLevelItem(0)->text(2), shownModule);
}

// A file name is data: a process named with a line break is asked about, ended and logged with
// the break shown as an escape, so that it starts no line of the log and no line of the box.
void ProcessPageTest::aNameWithALineBreakForgesNoLogLineAndNoBoxLine() {
    Setup s;
    const QString forged = QStringLiteral("2027年1月1日 0:00:00 启动〖tarvonel〗。");
    const std::uint32_t id = s.children.start(s.children.copySleeper(QStringLiteral("evil\r\n") + forged));
    s.page->RefreshButtonClick();
    select(s.page, id);
    QCOMPARE(s.page->selectedProcess()->name, QStringLiteral("evil\r\n") + forged); // the row keeps the name

    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Yes);
    s.page->KillButton->click();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("你真的想终止【evil\\r\\n") + forged + QStringLiteral("】吗?"));
    QVERIFY(s.children.hasEnded(id));
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 杀掉进程页进程〖evil\\r\\n") + forged + QStringLiteral("〗。")), 1);
    for (const QString& line : s.folder.logLines())
        QVERIFY2(!line.startsWith(forged) && !line.contains(u'\n') && !line.contains(u'\r'), qPrintable(line));
}

// A program whose file name is code page 936 bytes (as unpacked from a Windows archive), not
// UTF-8: listed as 看门.bin, logged as those very bytes, and end-and-delete removes that file.
void ProcessPageTest::aNameInCodePage936IsShownDecodedAndEndAndDeleteReachItsFile() {
    Setup s;
    const QByteArray folder = QFile::encodeName(s.folder.dir.path());
    const QByteArray file = folder + "/\xbf\xb4\xc3\xc5.bin"; // 看门.bin in code page 936
    const QString copy = s.children.copySleeper(QStringLiteral("copy"));
    QCOMPARE(::rename(QFile::encodeName(copy).constData(), file.constData()), 0);
    // The temporary folder cannot remove a name that is no UTF-8 by itself, should the test stop early.
    const std::unique_ptr<const char, void (*)(const char*)> removal(file.constData(),
                                                                      [](const char* path) { ::unlink(path); });
    int output[2];
    QCOMPARE(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    QByteArray program = file;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    char ready[6];
    const bool started = spawned == 0 && ::read(output[0], ready, sizeof ready) == sizeof ready;
    ::close(output[0]);
    QVERIFY(started);
    const auto id = static_cast<std::uint32_t>(pid);

    s.page->RefreshButtonClick();
    const int row = process_list::rowWithId(s.page, id);
    QVERIFY(row >= 0);
    const QAbstractItemModel* model = s.page->ProcListView->model();
    QCOMPARE(model->index(row, ProcessListModel::NameColumn).data().toString(), QStringLiteral("看门.bin"));
    QCOMPARE(model->index(row, ProcessListModel::PathColumn).data().toString(),
             QString::fromUtf8(folder) + QStringLiteral("/看门.bin"));
    select(s.page, id);

    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Yes); // end it
    answerer.answerNextBox(QMessageBox::Yes); // and delete its file
    answerer.answerNextBox(QMessageBox::Ok);
    s.page->DelItem->trigger();
    ::waitpid(pid, nullptr, 0);
    QCOMPARE(answerer.boxes().size(), size_t(3));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("你真的想终止【看门.bin】吗?"));
    QCOMPARE(answerer.boxes()[1].text, QStringLiteral("真的要删除【看门.bin】吗?"));
    QCOMPARE(answerer.boxes()[2].text, QStringLiteral("删除文件成功!"));
    QVERIFY(::access(file.constData(), F_OK) != 0);
    const QByteArray log = s.folder.bytes("logo.txt");
    QVERIFY(log.contains(text::toGbk(QStringLiteral(" 杀掉进程页进程〖看门.bin〗。\r\n"))));
    QVERIFY(log.contains(text::toGbk(QStringLiteral(" 删除文件〖")) + file + text::toGbk(QStringLiteral("〗成功！\r\n"))));
}

void ProcessPageTest::refusedEndGivesItsMessageAndNoLogLine() {
    // Declared before Setup and so destroyed after it: the form that was given this object never
    // outlives it.
    RefusingOs refusing;
    Setup s(refusing);
    const std::uint32_t id = s.children.start(s.children.copySleeper("guarded"));
    s.page->RefreshButtonClick();
    select(s.page, id);
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    s.form->Menu.K1->trigger();
    QCOMPARE(refusing.requests, 1);
    // The row names the instance the walk saw: its start time goes with the request.
    std::uint64_t listedStart = 0;
    // Walks again to learn the start time. It does not change while a process lives, so this walk
    // gives the value the row was built from. An ID can be reused by a later process, and the
    // start time is what tells the two apart.
    for (const platform::ProcessEntry& entry : refusing.walkProcesses())
        if (entry.processId == id)
            listedStart = entry.startTime;
    // Without this check a process missing from the walk would pass unnoticed: listedStart and
    // askedStartTime both begin at 0 and would compare equal.
    QVERIFY(listedStart != 0);
    QCOMPARE(refusing.askedStartTime, listedStart);
    QCOMPARE(answerer.boxes().size(), size_t(2));
    QCOMPARE(answerer.boxes()[1].text, QStringLiteral("无法终止【guarded】"));
    QCOMPARE(answerer.boxes()[1].caption, QStringLiteral("注意"));
    QCOMPARE(answerer.boxes()[1].icon, QMessageBox::Critical);
    QVERIFY(rowOf(s.page, id));
    // Lines that name tarvonel itself may end this way and are taken out of the count. One such
    // line alone gives 1 - 1 = 0; a line for the refused process would give 2 - 1 = 1.
    QCOMPARE(s.logLinesEndingWith(QStringLiteral("〗。")) - s.logLinesEndingWith(QStringLiteral("tarvonel〗。")), 0);
    QCOMPARE(s.children.byId(id)->state(), QProcess::Running);
}

void ProcessPageTest::aKernelThreadCannotBeEnded() {
    // Process 2 is the kernel's thread parent only in the machine's first process namespace.
    // Elsewhere ID 2 may be an ordinary process, which the Yes below would really end, so the name
    // is checked before anything else.
    QFile comm(QStringLiteral("/proc/2/comm"));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll() != "kthreadd\n")
        QSKIP("no kernel thread in sight (a process namespace of its own)");
    Setup s;
    s.page->RefreshButtonClick();
    select(s.page, 2);
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    s.form->Menu.K1->trigger();
    QCOMPARE(answerer.boxes().size(), size_t(2));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("你真的想终止【kthreadd】吗?"));
    QCOMPARE(answerer.boxes()[1].text, QStringLiteral("无法终止【kthreadd】"));
    QVERIFY(rowOf(s.page, 2));
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 杀掉进程页进程〖kthreadd〗。")), 0);
}

void ProcessPageTest::deleteQuestionFollowsANo() {
    Setup s;
    const QString file = s.children.copySleeper("victim");
    // Linux lets a running program's file be unlinked: the name goes while the process keeps
    // running from the open file. That is why the file can be gone at the end with the child still
    // Running.
    const std::uint32_t id = s.children.start(file);
    s.page->RefreshButtonClick();
    select(s.page, id);
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::No);  // do not end it
    answerer.answerNextBox(QMessageBox::Yes); // but delete its file
    // Answers the notice that reports the result; the first two answers went to the questions.
    answerer.answerNextBox(QMessageBox::Ok);
    s.page->DelItem->trigger();
    QCOMPARE(answerer.boxes().size(), size_t(3));
    QCOMPARE(answerer.boxes()[1].text, QStringLiteral("真的要删除【victim】吗?"));
    QCOMPARE(answerer.boxes()[1].caption, QStringLiteral("警告"));
    QCOMPARE(answerer.boxes()[1].defaultButton, QStringLiteral("否(&N)"));
    QCOMPARE(answerer.boxes()[2].text, QStringLiteral("删除文件成功!"));
    QCOMPARE(answerer.boxes()[2].caption, QStringLiteral("注意"));
    QCOMPARE(answerer.boxes()[2].icon, QMessageBox::Information);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 删除文件〖") + file + QStringLiteral("〗成功！")), 1);
    QCOMPARE(s.children.byId(id)->state(), QProcess::Running); // No meant: not ended
}

void ProcessPageTest::bareNameIsNeverDeleted() {
    Setup s;
    const QString sameName = s.folder.makeFile("kworker", "a file that must stay");
    const QString before = QDir::currentPath();
    // Makes the bare name resolve to the real file: code that passed "kworker" on to a delete
    // would hit it, and the test would see the loss. In any other folder such a delete would fail
    // unnoticed.
    QDir::setCurrent(s.folder.dir.path());
    // A one-row list made by hand, so the row is selected by its index 0 instead of by a search
    // for its ID.
    s.page->processList().show({0, {{2, "kworker"}}});
    process_list::select(s.page, 0);
    MessageBoxAnswerer answerer;
    // No to ending, so nothing is asked of the process that really has ID 2.
    answerer.answerNextBox(QMessageBox::No);
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    s.form->Menu.D3->trigger();
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // later tests in a folder that has been removed.
    QDir::setCurrent(before);
    QCOMPARE(answerer.boxes().size(), size_t(3));
    QCOMPARE(answerer.boxes()[2].text, QStringLiteral("无法删除【kworker】\n\n请检查文件属性是否只读？"));
    QCOMPARE(answerer.boxes()[2].caption, QStringLiteral("错误"));
    QCOMPARE(answerer.boxes()[2].icon, QMessageBox::Critical);
    QCOMPARE(s.folder.bytes("kworker"), QByteArray("a file that must stay"));
    QVERIFY(QFile::exists(sameName));
}

// A program that names itself after a file of the user's and passes its path along (started by
// another user where the test may become one) is shown, ended and deleted as what it runs.
void ProcessPageTest::disguisedProcessCostsNothingButItsOwnFile() {
    Setup s;
    // A temporary folder is open to its owner alone; the other user must be able to enter it to
    // run the disguise.
    QVERIFY(as_user::setMode(s.folder.dir.path(), 0755));
    const QByteArray precious = "the user's own words\n";
    const QString victim = s.folder.makeFile("precious.txt", precious);
    const QString disguise = s.folder.path("disguise");
    QVERIFY(QFile::copy(QStringLiteral(TARVONEL_DISGUISE), disguise));
    QVERIFY(as_user::setMode(disguise, 0755));
    // An empty reason means that the user can be switched. setpriv replaces itself with the
    // disguise, so the ID stays the same and the awaited output is the disguise's own. QProcess
    // still reports setpriv as its program, so the checks compare with the disguise's path
    // instead.
    const std::uint32_t id = as_user::unavailable().isEmpty()
                                 ? s.children.start(as_user::setprivProgram(), true,
                                                    as_user::setprivArguments(as_user::kOtherUser, disguise, {victim}))
                                 : s.children.start(disguise, true, {victim});
    QVERIFY(id);
    // Fetched while the process runs, since byId no longer finds it once QProcess has seen it
    // finish.
    QProcess* process = s.children.byId(id);
    s.page->RefreshButtonClick();
    QVERIFY(rowOf(s.page, id));
    QCOMPARE(rowOf(s.page, id)->path, disguise);

    // The row as a listing that believed the name showed it: neither ended nor its file deleted.
    s.page->processList().show({0, {{id, victim}}});
    select(s.page, id);
    MessageBoxAnswerer answerer;
    // Four boxes: the question about ending, its refusal, the question about deleting, its
    // refusal. The victim's path is absolute and its file exists, so the delete is not turned down
    // for being a bare name.
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    s.page->DelItem->trigger();
    QCOMPARE(answerer.boxes().size(), size_t(4));
    QCOMPARE(answerer.boxes()[1].text, QStringLiteral("无法终止【precious.txt】"));
    QCOMPARE(answerer.boxes()[3].text,
             QStringLiteral("无法删除【") + victim + QStringLiteral("】\n\n请检查文件属性是否只读？"));
    QCOMPARE(s.folder.bytes("precious.txt"), precious);
    QCOMPARE(process->state(), QProcess::Running);

    // Its own row: it ends, and the file it runs is the one deleted.
    s.page->RefreshButtonClick();
    select(s.page, id);
    // Three boxes this time, as ending succeeds without a notice: 4 + 3 = 7 recorded in all, the
    // last at index 6.
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    s.page->DelItem->trigger();
    QCOMPARE(answerer.boxes().size(), size_t(7));
    QCOMPARE(answerer.boxes()[6].text, QStringLiteral("删除文件成功!"));
    QVERIFY(!QFile::exists(disguise));
    QCOMPARE(s.folder.bytes("precious.txt"), precious);
    QVERIFY(process->state() == QProcess::NotRunning || process->waitForFinished(10000));
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 删除文件〖") + disguise + QStringLiteral("〗成功！")), 1);
}

void ProcessPageTest::refreshDuringTheQuestionEndsNothing() {
    Setup s;
    const std::uint32_t id = s.children.start(s.children.copySleeper("survivor"));
    s.page->RefreshButtonClick();
    select(s.page, id);
    MessageBoxAnswerer answerer;
    // The timer ticks while the user reads the question: the list is rebuilt, nothing is selected.
    answerer.answerNextBox(QMessageBox::Yes, [&] { s.page->RefreshButtonClick(); });
    s.page->KillButtonClick();
    // Just the question: although it was answered Yes, no refusal follows, because no request to
    // end was left to make.
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(s.children.byId(id)->state(), QProcess::Running);
    QVERIFY(rowOf(s.page, id));
    QCOMPARE(s.logLinesEndingWith(QStringLiteral(" 杀掉进程页进程〖survivor〗。")), 0);
}

void ProcessPageTest::keysInTheProcessList_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("questions"); // boxes shown, all answered No
    QTest::newRow("Del") << int(Qt::NoModifier) << 1;
    QTest::newRow("Shift+Del") << int(Qt::ShiftModifier) << 1;
    // Two questions even though both are answered No, as declining to end still leads to the
    // question about the file.
    QTest::newRow("Ctrl+Del ends and deletes") << int(Qt::ControlModifier) << 2;
}

void ProcessPageTest::keysInTheProcessList() {
    QFETCH(int, modifiers);
    QFETCH(int, questions);
    Setup s;
    const std::uint32_t id = s.children.start(s.children.copySleeper("keyed"));
    // Focus and key shortcuts need a visible window.
    s.form->show();
    s.page->RefreshButtonClick();
    select(s.page, id);
    s.page->ProcListView->setFocus();
    MessageBoxAnswerer answerer;
    // One answer more than expected. If one press set off two commands, the extra box would be
    // answered and counted, and the comparison below would fail instead of the test hanging on an
    // open box.
    for (int i = 0; i < questions + 1; ++i)
        answerer.answerNextBox(QMessageBox::No);
    QTest::keyClick(s.page->ProcListView, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(int(answerer.boxes().size()), questions); // one press, one command
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("你真的想终止【keyed】吗?"));
}

// A user typing a path deletes characters: Del and Ctrl+Del stay in the edit box that has the
// focus, while every other control still takes them as the main menu's commands.
void ProcessPageTest::delInAnEditBoxStaysThere() {
    Setup s;
    const std::uint32_t id = s.children.start(s.children.copySleeper("chosen"));
    s.form->show();
    s.page->RefreshButtonClick();
    select(s.page, id);
    s.form->selectPage(s.form->ControlTabSheet);
    QLineEdit* edit = s.form->ControlTabSheet->TextEdit;
    edit->setText("abcd");
    edit->setFocus();
    edit->setCursorPosition(0);
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::No); // would answer a box that must not come
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("bcd"));
    QTest::keyClick(edit, Qt::Key_Delete, Qt::ControlModifier); // the word to the right
    QVERIFY(edit->text().isEmpty());
    QVERIFY(answerer.boxes().empty());

    // A check box of the same page: the main menu's 杀进程(&K).
    s.form->ControlTabSheet->AppRunTimeCheckBox->setFocus();
    QTest::keyClick(s.form->ControlTabSheet->AppRunTimeCheckBox, Qt::Key_Delete);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("你真的想终止【chosen】吗?"));
}

void ProcessPageTest::withNoSelectionNothingIsAsked() {
    Setup s;
    s.form->show();
    // Fills the list and leaves it without a selection, which is the state under test.
    s.page->RefreshButtonClick();
    s.page->ProcListView->setFocus();
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::No); // would answer a box that must not come
    QTest::keyClick(s.page->ProcListView, Qt::Key_Delete);
    QTest::keyClick(s.page->ProcListView, Qt::Key_Delete, Qt::ControlModifier);
    s.page->KillButton->click();
    s.form->Menu.K1->trigger();
    s.form->Menu.D3->trigger();
    QVERIFY(answerer.boxes().empty());
}

void ProcessPageTest::lastUsedListFollowsTheUser() {
    Setup s;
    s.form->show();
    s.page->RefreshButtonClick();
    QVERIFY(s.page->ProcListLastUsed);
    // Item views take mouse events on their viewport but keys on the view itself, so presses go to
    // the viewport and the key click further down to the list.
    QTest::mousePress(s.page->DllListView->viewport(), Qt::LeftButton);
    QVERIFY(!s.page->ProcListLastUsed);
    QTest::mousePress(s.page->ProcListView->viewport(), Qt::LeftButton);
    QVERIFY(s.page->ProcListLastUsed);
    QTest::keyClick(s.page->DllListView, Qt::Key_Up);
    QVERIFY(!s.page->ProcListLastUsed);
}

// A timed walk that was taken before a refresh, and answers after it, never takes the list back
// to the processes as they were before the refresh.
void ProcessPageTest::anOlderTimedWalkNeverTakesTheListBack() {
    HeldWalkOs os;
    Setup s(os);
    s.page->TimeEdit->setText("10000"); // no tick of its own during the test
    s.page->TimeCheckBox->setChecked(true);
    QVERIFY(s.page->Timer->isActive());
    const QString refreshed = QStringLiteral(" 刷新进程...");
    const int refreshesBefore = s.logLinesEndingWith(refreshed);

    // However the test ends, the held walk goes on before the window goes, which waits for it.
    struct LetGo {
        QSemaphore& goOn;
        ~LetGo() { goOn.release(); }
    } letGo{os.goOn};
    os.hold = true;
    s.page->TimerTimer();
    QVERIFY(os.walked.tryAcquire(1, 30000));
    // A program that starts after the timed walk: the refresh lists it, the held walk cannot.
    const std::uint32_t late = s.children.start(s.children.copySleeper("started-after-the-walk"));
    QMetaObject::invokeMethod(
        s.page, [&] { s.page->RefreshButtonClick(); }, Qt::QueuedConnection);
    os.goOn.release();
    // The refresh comes first, then the timed walk's answer; each logs its line.
    QVERIFY(QTest::qWaitFor([&] { return s.logLinesEndingWith(refreshed) == refreshesBefore + 2; }, 30000));
    QVERIFY(late);
    QVERIFY(rowOf(s.page, late));
    s.page->TimeCheckBox->setChecked(false);
}
