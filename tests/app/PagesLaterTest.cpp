#include "app/PagesLaterTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/SetupPage.h"
#include "app/TProcessForm.h"
#include "eventlog/EventLog.h"
#include "eventlog/LogPage.h"
#include "monitor/MonitorFixture.h"
#include "monitor/MonitorPage.h"
#include "monitor/MonitorWatch.h"
#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "support/ProgramFolder.h"
#include "text/Gbk.h"
#include "updater/ProgramPage.h"
#include "widgets/SpinEdit.h"

using namespace tarvonel;

namespace {

using Building = TProcessForm::PageBuilding;

// Programs the lists name, shared by the windows compared, so their settings files can be too.
struct ListedFiles {
    QTemporaryDir dir;
    QString watched = make("watch.exe");
    QString source = make("app.exe");
    QString destination = dir.filePath("dest");

    ListedFiles() { QDir(dir.path()).mkdir("dest"); }
    QString make(const QString& name) const {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return file.fileName();
    }
    // Everything PROC.INI can hold but the timers, none of it a default.
    QString everySettingButTheTimers() const {
        return QStringLiteral("[Process]\r\nSetTime=0\r\nTime=25\r\n"
                              "[Control]\r\nSetTime=0\r\nTime=33\r\nAppNum=2\r\n"
                              "App0=%1\r\nText0=看门程序\r\nOption0=1\r\nApp1=%2\r\nText1=另一个\r\nOption1=0\r\n"
                              "[Logo]\r\nClean=1\r\n"
                              "[Program]\r\nRemind=1\r\nRun=1\r\nSetTime=0\r\nTime=47\r\nAppNum=1\r\n"
                              "AppS0=%2\r\nAppD0=%3\r\nText0=发布\r\n"
                              "[StayAtTop]\r\nTop=1\r\n"
                              "[Safe]\r\nSet=1\r\nPassword=03080C401BD8\r\n")
            .arg(watched, source, destination);
    }
    // The same with the monitor's timer on, at an interval its edit corrects (to 10000).
    QString onGuardWithAnIntervalToCorrect() const {
        return everySettingButTheTimers().replace(QStringLiteral("[Control]\r\nSetTime=0\r\nTime=33"),
                                                  QStringLiteral("[Control]\r\nSetTime=1\r\nTime=99999"));
    }
    QString settings(int which) const {
        return which == 0 ? QString() : which == 1 ? everySettingButTheTimers() : onGuardWithAnIntervalToCorrect();
    }
};

std::unique_ptr<TProcessForm> formOn(const ProgramFolder& folder, Building building) {
    return std::make_unique<TProcessForm>(platform::systemOs(), ProgramFolders::beside(folder.dir.path()), building);
}

// What the pages show of the settings and the lists, one control a line.
QStringList pageControls(TProcessForm& form) {
    QStringList shown;
    auto box = [&shown](const QAbstractButton* button) {
        shown << button->objectName() + (button->isChecked() ? "=on" : "=off") +
                     (button->isEnabled() ? "" : " disabled");
    };
    auto edit = [&shown](const QWidget* line) {
        const QString text = qobject_cast<const QAbstractSpinBox*>(line)
                                 ? qobject_cast<const QAbstractSpinBox*>(line)->text()
                                 : qobject_cast<const QLineEdit*>(line)->text();
        shown << line->objectName() + '=' + text + (line->isEnabled() ? "" : " disabled");
    };
    for (int index = 0; index < form.PageControl->count(); ++index)
        shown << "tab " + form.PageControl->tabText(index) + ' ' + form.PageControl->widget(index)->objectName();
    shown << "current " + form.PageControl->currentWidget()->objectName();
    box(form.ProcTabSheet->TimeCheckBox);
    edit(form.ProcTabSheet->TimeEdit);
    shown << QStringLiteral("process timer %1").arg(form.ProcTabSheet->Timer->isActive());
    box(form.ControlTabSheet->AppRunTimeCheckBox);
    edit(form.ControlTabSheet->AppRunTimeEdit);
    edit(form.ControlTabSheet->AppEdit);
    edit(form.ControlTabSheet->TextEdit);
    box(form.ControlTabSheet->CloseRadioButton);
    box(form.ControlTabSheet->CancelButton);
    box(form.ProgramTabSheet->RemindRadioButton);
    box(form.ProgramTabSheet->NoRemindRadioButton);
    box(form.ProgramTabSheet->RunAppCheckBox);
    box(form.ProgramTabSheet->AppTimeCheckBox);
    edit(form.ProgramTabSheet->AppTimeEdit);
    edit(form.ProgramTabSheet->AppSEdit);
    edit(form.ProgramTabSheet->AppDEdit);
    edit(form.ProgramTabSheet->TagEdit);
    box(form.SetupTabSheet->OpenPassCheckBox);
    box(form.SetupTabSheet->StartCheckBox);
    box(form.SetupTabSheet->StayAtTopCheckBox);
    box(form.LogTabSheet->CleanCheckBox);
    for (const QAction* mark : {form.Menu.N18, form.Menu.R4, form.Menu.N20, form.Menu.T2})
        shown << mark->objectName() + (mark->isChecked() ? "=on" : "=off");
    return shown;
}

QStringList memoLines(const LogPage* page) {
    return page->LogoMemo->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

QStringList fileLines(const ProgramFolder& folder) {
    QStringList lines = folder.logLines();
    lines.removeAll(QString());
    return lines;
}

} // namespace

void PagesLaterTest::pagesMadeLaterStartAsPagesMadeAtStart_data() {
    QTest::addColumn<int>("settings");
    QTest::newRow("no settings file") << 0;
    QTest::newRow("every setting but the timers") << 1;
    QTest::newRow("on guard, an interval to correct") << 2;
}

// A window that idles in the tray has made no control that lays out text; the pages it makes when
// first needed are the pages a window makes at start, control for control.
void PagesLaterTest::pagesMadeLaterStartAsPagesMadeAtStart() {
    QFETCH(int, settings);
    ListedFiles files;
    ProgramFolder atStart, later;
    if (settings != 0) {
        atStart.writeSettings(files.settings(settings));
        later.writeSettings(files.settings(settings));
    }
    auto madeAtStart = formOn(atStart, Building::AtStart);
    auto madeLater = formOn(later, Building::WhenFirstNeeded);

    QVERIFY(!madeLater->PageControl && !madeLater->ProcTabSheet && !madeLater->LogTabSheet);
    QVERIFY(madeLater->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(madeLater->monitorList().count(), madeAtStart->monitorList().count());
    QCOMPARE(madeLater->updateList().count(), madeAtStart->updateList().count());
    QCOMPARE(madeLater->state().LockFlag, madeAtStart->state().LockFlag);
    QCOMPARE(madeLater->state().TrayMenuOpensOnRightClick, madeAtStart->state().TrayMenuOpensOnRightClick);

    madeLater->buildPages();
    QVERIFY(madeLater->PageControl);
    QCOMPARE(pageControls(*madeLater), pageControls(*madeAtStart));
    QCOMPARE(madeLater->Watch->AppRunTimer->isActive(), settings == 2);
    QCOMPARE(madeAtStart->Watch->AppRunTimer->isActive(), settings == 2);
    QCOMPARE(madeLater->Watch->AppRunTimer->interval(), madeAtStart->Watch->AppRunTimer->interval());
    QCOMPARE(madeLater->size(), madeAtStart->size());
    QCOMPARE(madeLater->pos(), madeAtStart->pos());
    for (TProcessForm* form : {madeAtStart.get(), madeLater.get()}) {
        form->state().CleanFlag = false;
        form->close();
    }
}

void PagesLaterTest::closingFromTheTrayKeepsEverySetting_data() {
    pagesMadeLaterStartAsPagesMadeAtStart_data();
}

// Closed without ever being shown, the window writes the settings file a window with its pages
// would: nothing a page never made holds falls back to a default.
void PagesLaterTest::closingFromTheTrayKeepsEverySetting() {
    QFETCH(int, settings);
    ListedFiles files;
    ProgramFolder atStart, later;
    if (settings != 0) {
        atStart.writeSettings(files.settings(settings));
        later.writeSettings(files.settings(settings));
    }
    for (const ProgramFolder* folder : {&atStart, &later}) {
        auto form = formOn(*folder, folder == &atStart ? Building::AtStart : Building::WhenFirstNeeded);
        form->close();
        QVERIFY(form->hasClosed());
        QCOMPARE(form->PageControl != nullptr, folder == &atStart); // the close made no page
    }
    const QByteArray written = later.bytes("PROC.INI");
    QCOMPARE(written, atStart.bytes("PROC.INI"));
    if (settings != 0)
        for (const char* kept :
             {"Time=25", settings == 1 ? "Time=33" : "Time=10000", "Time=47", "Remind=1", "Run=1", "Top=1", "Clean=1"})
            QVERIFY2(written.contains(kept), kept);
    // Clean on exit was kept too: the log was emptied to its header before the close line.
    QCOMPARE(later.logLines().size(), settings != 0 ? 3 : 4);
}

void PagesLaterTest::aTimerThatIsOnRunsInTheTrayFromTheStart_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("timer");
    QTest::addColumn<bool>("pagesMade");
    QTest::newRow("process list") << "[Process]\r\nSetTime=1\r\nTime=30\r\n"
                                  << "Timer" << true;
    QTest::newRow("monitor") << "[Control]\r\nSetTime=1\r\nTime=30\r\n"
                             << "AppRunTimer" << false;
    QTest::newRow("updater") << "[Program]\r\nSetTime=1\r\nTime=30\r\n"
                             << "AppTimer" << true;
}

// A timer that is on runs in the tray from the start. Those of the process list and the updater
// live on their pages, which are made for them; the monitor's is the window's, and a program on
// guard makes no page and lays out no text.
void PagesLaterTest::aTimerThatIsOnRunsInTheTrayFromTheStart() {
    QFETCH(QString, settings);
    QFETCH(QString, timer);
    QFETCH(bool, pagesMade);
    ProgramFolder folder;
    folder.writeSettings(settings);
    auto form = formOn(folder, Building::WhenFirstNeeded);
    QCOMPARE(form->PageControl != nullptr, pagesMade);
    QCOMPARE(form->findChildren<QLineEdit*>().isEmpty(), !pagesMade);
    QVERIFY(!form->isVisible());
    QList<QTimer*> timers{form->Watch->AppRunTimer};
    if (pagesMade) {
        QCOMPARE(form->ControlTabSheet->AppRunTimer, form->Watch->AppRunTimer);
        timers << form->ProcTabSheet->Timer << form->ProgramTabSheet->AppTimer;
    }
    QTimer* running = nullptr;
    for (QTimer* candidate : timers) {
        QCOMPARE(candidate->isActive(), candidate->objectName() == timer);
        if (candidate->isActive())
            running = candidate;
    }
    QVERIFY(running);
    QCOMPARE(running->interval(), 30000);
    // The log was opened once, by its page or without one: one start line.
    QCOMPARE(folder.logLines().size(), 3);
    form->close();
    QVERIFY(!running->isActive());
}

// On guard in the tray: the monitor's pass starts the absent program and ends the present one
// with no page made, logging both; the pages made afterwards show the watch as a window made at
// start shows it, the process list as the pass left it and the log with the pass's lines.
void PagesLaterTest::aPassOnGuardInTheTrayMakesNoPageAndThePagesShowWhatItDid() {
    MonitorSetup s;
    const QString kept = s.sleeperNamed(runName("guarded"));
    const QString banned = s.sleeperNamed(runName("banned"));
    const std::uint32_t bannedId = s.start(banned);
    QVERIFY(bannedId);
    // A long interval: the test runs the ticks itself.
    const QString settings = QStringLiteral("[Control]\r\nSetTime=1\r\nTime=600\r\nAppNum=2\r\n"
                                            "App0=%1\r\nText0=守护\r\nOption0=0\r\n"
                                            "App1=%2\r\nText1=禁止\r\nOption1=1\r\n")
                                 .arg(kept, banned);
    s.reopen(Building::WhenFirstNeeded, settings);
    TProcessForm& form = *s.form;
    QVERIFY(!form.PageControl);
    QVERIFY(form.Watch->AppRunTimer->isActive());
    QCOMPARE(form.Watch->AppRunTimer->interval(), 600000);
    const int before = static_cast<int>(s.lines().size());

    form.Watch->AppRunTimerTimer();
    QVERIFY(form.Watch->passRunning());
    QVERIFY(QTest::qWaitFor([&] { return !form.Watch->passRunning(); }, kProcessLimitMs));
    QVERIFY(s.waitForEnd(bannedId));
    QVERIFY(s.waitForProcessOf(kept));
    const QString refreshed = QStringLiteral(" 刷新进程...");
    QCOMPARE(s.messagesAfter(before),
             (QStringList{refreshed, QStringLiteral(" 运行程序〖%1〗。").arg(kept),
                          QStringLiteral(" 关闭程序〖%1〗。").arg(banned), refreshed}));
    // Nothing was made that lays out text, and the next tick will come.
    QVERIFY(!form.PageControl);
    QVERIFY(form.findChildren<QLineEdit*>().isEmpty());
    QVERIFY(form.Watch->AppRunTimer->isActive());
    QCOMPARE(form.Watch->AppRunTimer->interval(), 600000);

    ProgramFolder atStartFolder;
    atStartFolder.writeSettings(settings);
    auto atStart = formOn(atStartFolder, Building::AtStart);
    form.buildPages();
    QCOMPARE(pageControls(form), pageControls(*atStart));
    QCOMPARE(form.ControlTabSheet->AppRunTimer, form.Watch->AppRunTimer);
    QVERIFY(form.Watch->AppRunTimer->isActive());
    QCOMPARE(form.Watch->AppRunTimer->interval(), 600000);
    atStart->Watch->AppRunTimer->stop();
    atStart->close();
    // The process list shows the pass's last walk, the started program in it.
    bool listed = false;
    for (const ListRow& row : form.processList().columns())
        listed = listed || row.path == kept;
    QVERIFY(listed);

    // The log page, first opened now, holds the pass's lines as the file does.
    form.N8Click();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(memoLines(form.LogTabSheet), fileLines(s.folder));
    QVERIFY(memoLines(form.LogTabSheet).join('\n').contains(QStringLiteral("关闭程序〖%1〗").arg(banned)));

    // The page's box drives the watch's timer as before.
    form.ControlTabSheet->AppRunTimeCheckBox->setChecked(false);
    QVERIFY(!form.Watch->AppRunTimer->isActive());
    QVERIFY(!form.ControlTabSheet->AppRunTimeEdit->isEnabled());
}

void PagesLaterTest::everyWayInShowsThePages_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("page");
    QTest::newRow("show") << "N5"
                          << "ProcTabSheet";
    QTest::newRow("monitor") << "C1"
                             << "ControlTabSheet";
    QTest::newRow("program") << "N4"
                             << "ProgramTabSheet";
    QTest::newRow("log") << "N8"
                         << "LogTabSheet";
    QTest::newRow("setup") << "S1"
                           << "SetupTabSheet";
}

// Each command of the tray menu brings the window up with its pages made and the asked one in front.
void PagesLaterTest::everyWayInShowsThePages() {
    QFETCH(QString, command);
    QFETCH(QString, page);
    ProgramFolder folder;
    auto form = formOn(folder, Building::WhenFirstNeeded);
    QVERIFY(!form->PageControl);
    const struct {
        const char* name;
        void (TProcessForm::*click)();
    } commands[] = {{"N5", &TProcessForm::N5Click},
                    {"C1", &TProcessForm::C1Click},
                    {"N4", &TProcessForm::N4Click},
                    {"N8", &TProcessForm::N8Click},
                    {"S1", &TProcessForm::S1Click}};
    for (const auto& entry : commands)
        if (command == entry.name)
            (form.get()->*entry.click)();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->PageControl);
    QCOMPARE(form->PageControl->currentWidget()->objectName(), page);
    QVERIFY(form->PageControl->currentWidget()->isVisible());
    QStringList tabs;
    for (int index = 0; index < form->PageControl->count(); ++index)
        tabs << form->PageControl->tabText(index);
    QCOMPARE(tabs, QStringList({"进程", "监控", "程序", "日志", "设置", "退出"}));
    form->close();
}

// Lines logged while the window was in the tray, before its log page existed, are on the page
// the first time it is opened, after what the file held before the start.
void PagesLaterTest::logLinesWrittenInTheTrayAreOnThePageWhenFirstShown() {
    ProgramFolder folder;
    folder.makeFile("logo.txt", text::toGbk("---tarvonel日志文档---\r\n\r\n2026年1月5日 8:00:17 旧的一行\r\n"));
    auto form = formOn(folder, Building::WhenFirstNeeded);
    QVERIFY(!form->LogTabSheet);
    for (const QString& message : {QStringLiteral(" 在托盘里的第一行"), QStringLiteral(" 在托盘里的第二行")})
        QVERIFY(form->eventLog().append(message));
    QCOMPARE(folder.logLines().size(), 6);

    form->N8Click();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->LogTabSheet && form->LogTabSheet->isVisible());
    // The page shows the file as it is, the restore's own refresh line last.
    QTRY_COMPARE(memoLines(form->LogTabSheet), fileLines(folder));
    const QStringList shown = memoLines(form->LogTabSheet);
    QCOMPARE(shown.size(), 6);
    QVERIFY(shown[1].endsWith(QStringLiteral("旧的一行")));
    QVERIFY(shown[2].endsWith(EventLog::startMessage));
    QVERIFY(shown[3].endsWith(QStringLiteral("在托盘里的第一行")));
    QVERIFY(shown[4].endsWith(QStringLiteral("在托盘里的第二行")));

    // And the page goes on following the log as a page made at start does.
    QVERIFY(form->eventLog().append(QStringLiteral(" 之后的一行")));
    form->LogTabSheet->ReBitBtnClick();
    QTRY_COMPARE(memoLines(form->LogTabSheet), fileLines(folder));
    QVERIFY(memoLines(form->LogTabSheet).last().endsWith(QStringLiteral("之后的一行")));
    form->close();
}

// Flags changed and messages given while no page existed are what the pages show once made.
void PagesLaterTest::whatChangedInTheTrayIsOnThePagesWhenMade() {
    ProgramFolder folder;
    folder.writeSettings(QStringLiteral("[Logo]\r\nClean=0\r\n[Safe]\r\nSet=0\r\n"));
    auto form = formOn(folder, Building::WhenFirstNeeded);
    form->state().CleanFlag = true;
    form->state().LockFlag = true;
    form->showStatusMessage(QStringLiteral("托盘里说的话"));
    QVERIFY(!form->PageControl);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->LogTabSheet->CleanCheckBox->isChecked());
    QVERIFY(form->Menu.N18->isChecked());
    QVERIFY(form->SetupTabSheet->OpenPassCheckBox->isChecked());
    QCOMPARE(form->statusBar()->currentMessage(), QStringLiteral("托盘里说的话"));
    QVERIFY(form->state().CleanFlag && form->state().LockFlag);

    form->close();
    QVERIFY(folder.bytes("PROC.INI").contains("Clean=1"));
    QCOMPARE(folder.logLines().size(), 3); // emptied at close, as the flag said, before the close line
}
