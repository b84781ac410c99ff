#include "app/WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "app/IniFile.h"
#include "app/SetupPage.h"
#include "app/TProcessForm.h"
#include "app/TrayMenu.h"
#include "eventlog/LogPage.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"
#include "support/ShownLogPage.h"
#include "text/Gbk.h"
#include "updater/ProgramPage.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OwnerDrawnListBox.h"
#include "widgets/SpinEdit.h"

using namespace tarvonel;

namespace {

const QString header = QStringLiteral("---tarvonel日志文档---");
const QString startMessage = QStringLiteral(" 启动〖tarvonel〗。");
const QString closeMessage = QStringLiteral(" 关闭〖tarvonel〗。");

// One trailing newline is cut before splitting, as split would turn it into an extra empty last
// line: "a\nb\n" gives two lines, not three. An empty memo gives an empty list, where split alone
// would give one empty string, so a size of 0 really means nothing is shown.
QStringList memoLines(LogPage* page) {
    QString text = page->LogoMemo->toPlainText();
    if (text.endsWith('\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split('\n');
}

// A real mouse click goes to the middle of the tab, so the handler for a page change by the user
// runs, which a menu command or selectPage need not do. Show the form before calling this, so that
// the tab bar has been laid out.
void clickTab(TProcessForm& form, QWidget* page) {
    QTabBar* bar = form.PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form.PageControl->indexOf(page)).center());
}

// Compares the tail only, so whatever the log puts before the message does not matter.
bool endsWithMessage(const QString& line, const QString& message) { return line.endsWith(message); }

} // namespace

void WindowTest::firstStartUsesDefaultsAndWritesEveryKey() {
    // The folder starts without settings or log, so every value below comes from the program's own
    // defaults.
    ProgramFolder folder;
    {
        TProcessForm form(platform::systemOs(), folder.dir.path());
        QVERIFY(!form.isVisible()); // created hidden: only the tray icon shows
        QCOMPARE(form.windowTitle(), QStringLiteral("tarvonel"));
        QVERIFY(form.ProgramTabSheet->NoRemindRadioButton->isChecked());
        QVERIFY(!form.SetupTabSheet->OpenPassCheckBox->isChecked());
        QVERIFY(!form.ProcTabSheet->Timer->isActive());
        QVERIFY(!form.ControlTabSheet->AppRunTimer->isActive());
        QVERIFY(!form.ProgramTabSheet->AppTimer->isActive());
        QCOMPARE(form.monitorList().count(), 0);
        QCOMPARE(form.PageControl->currentWidget(), form.ProcTabSheet);
        // The cancel buttons of both list pages are enabled at start, the lists being empty.
        QVERIFY(form.ControlTabSheet->CancelButton->isEnabled());
        QVERIFY(form.ProgramTabSheet->CancelBitBtn->isEnabled());

        // A new log has its header, an empty line and then one line per event. The start line
        // therefore makes three lines, and the closing line checked at the end makes four.
        const QStringList lines = folder.logLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], header);
        QCOMPARE(lines[1], QString());
        QVERIFY(endsWithMessage(lines[2], startMessage));
        // The tests below prepare and compare this log as GBK text, where the three bytes of a
        // UTF-8 mark would stand as stray characters before the header.
        QVERIFY(!folder.bytes("logo.txt").startsWith("\xEF\xBB\xBF"));
        form.close();
    }
    const IniFile ini = folder.settings();
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } expected[] = {
        {"Process", "SetTime", "0"}, {"Process", "Time", "10"},  {"Control", "SetTime", "0"}, {"Control", "Time", "10"},
        {"Control", "AppNum", "0"},  {"Control", "Start", "0"},  {"Logo", "Clean", "0"},      {"Program", "Remind", "0"},
        {"Program", "Run", "0"},     {"Program", "SetTime", "0"}, {"Program", "Time", "10"},   {"Program", "AppNum", "0"},
        {"StayAtTop", "Top", "0"},   {"Safe", "Set", "0"},       {"Safe", "Password", ""},
    };
    // readValue gives an optional, so a key that is absent differs from one stored empty. The
    // password has to be present with an empty value; a missing key would fail here.
    for (const auto& key : expected)
        QCOMPARE(ini.readValue(key.section, key.key), std::optional<QString>(QString::fromLatin1(key.value)));

    const QStringList lines = folder.logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(endsWithMessage(lines[3], closeMessage));
}

void WindowTest::startReadsPreparedSettingsIntoControls() {
    ProgramFolder folder;
    const QString watched = folder.makeFile("watch.exe");
    const QString source = folder.makeFile("app.exe");
    QDir(folder.dir.path()).mkdir("dest");
    folder.makeFile("logo.txt", text::toGbk("---tarvonel日志文档---\r\n\r\n旧的一行\r\n"));
    folder.writeSettings(QStringLiteral("[Process]\r\nSetTime=1\r\nTime=30\r\n"
                                        "[Control]\r\nSetTime=2\r\nTime= 45 \r\nAppNum=1\r\nStart=1\r\n"
                                        "App0=%1\r\nText0=看门程序\r\nOption0=1\r\n"
                                        "[Logo]\r\nClean=0x10\r\n"
                                        "[Program]\r\nRemind=1\r\nRun=1\r\nSetTime=$10\r\nTime=60\r\nAppNum=1\r\n"
                                        "AppS0=%2\r\nAppD0=%3\r\nText0=\r\n"
                                        "[StayAtTop]\r\nTop=1\r\n"
                                        "[Safe]\r\nSet=1\r\nPassword=03080C401BD8\r\n")
                             .arg(watched, source, folder.path("dest")));

    TProcessForm form(platform::systemOs(), folder.dir.path());
    ProcessPage* processes = form.ProcTabSheet;
    QVERIFY(processes->TimeCheckBox->isChecked());
    QCOMPARE(processes->TimeEdit->text(), QStringLiteral("30"));
    QVERIFY(processes->TimeEdit->isEnabled());
    QVERIFY(processes->Timer->isActive());
    QCOMPARE(processes->Timer->interval(), 30000);

    MonitorPage* monitor = form.ControlTabSheet;
    QVERIFY(monitor->AppRunTimeCheckBox->isChecked());
    QCOMPARE(monitor->AppRunTimeEdit->text(), QStringLiteral("45"));
    QCOMPARE(monitor->AppRunTimer->interval(), 45000);
    QCOMPARE(form.monitorList().count(), 1);
    QCOMPARE(form.monitorList().at(0).label, QStringLiteral("看门程序"));
    QCOMPARE(form.monitorList().at(0).mode, QStringLiteral("1"));
    QCOMPARE(monitor->AppEdit->text(), watched);
    QCOMPARE(monitor->TextEdit->text(), QStringLiteral("看门程序"));
    QVERIFY(monitor->CloseRadioButton->isChecked());
    QVERIFY(!monitor->AppListBox->selectionModel()->hasSelection());
    QVERIFY(monitor->CancelButton->isEnabled());

    ProgramPage* program = form.ProgramTabSheet;
    QVERIFY(program->RemindRadioButton->isChecked());
    QVERIFY(!program->NoRemindRadioButton->isChecked());
    QVERIFY(program->RunAppCheckBox->isChecked());
    QVERIFY(program->AppTimeCheckBox->isChecked());
    QCOMPARE(program->AppTimer->interval(), 60000);
    QCOMPARE(form.updateList().at(0).label, source); // an empty label reads as the source
    QCOMPARE(program->AppSEdit->text(), source);
    QCOMPARE(program->AppDEdit->text(), folder.path("dest"));
    QCOMPARE(program->TagEdit->text(), source);

    const ProgramState& state = form.state();
    QCOMPARE(state.PasswordDigest, QStringLiteral("03080C401BD8"));
    QVERIFY(state.LockFlag);
    QVERIFY(!state.UnlockedFlag);
    QVERIFY(!state.TrayMenuOpensOnRightClick);
    QVERIFY(state.StayAtTopFlag);
    QVERIFY(state.CleanFlag);
    QVERIFY(state.StartFlag);
    QVERIFY(form.SetupTabSheet->OpenPassCheckBox->isChecked());
    QVERIFY(form.LogTabSheet->CleanCheckBox->isChecked());
    QVERIFY(form.SetupTabSheet->StartCheckBox->isChecked());
    // Stay on top is only read at start: the box follows at the first restore.
    QVERIFY(!form.SetupTabSheet->StayAtTopCheckBox->isChecked());
    for (QAction* mark : {form.Menu.N20, form.Menu.N18, form.Menu.R4, form.Menu.T2})
        QVERIFY2(mark->isChecked(), qPrintable(mark->objectName()));

    // The window starts hidden: its log page holds no lines until it is seen.
    QVERIFY(memoLines(form.LogTabSheet).isEmpty());
    const QStringList lines = folder.logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(endsWithMessage(lines[3], startMessage));
    form.state().CleanFlag = false;
    form.state().StartFlag = false;
    form.close();
}

void WindowTest::missingListFilesAreDroppedAndIndicesCloseUp() {
    ProgramFolder folder;
    const QString first = folder.makeFile("first.exe");
    const QString third = folder.makeFile("third.exe");
    // The second of three watched programs is missing, and so is the first of two updates. The
    // third watched program thus moves from index 2 to 1, and the second update from 1 to 0. The
    // target folders x and y need not exist for an update to be kept.
    folder.writeSettings(QStringLiteral("[Control]\r\nAppNum=3\r\n"
                                        "App0=%1\r\nText0=一\r\nOption0=0\r\n"
                                        "App1=%2\r\nText1=二\r\nOption1=1\r\n"
                                        "App2=%3\r\nText2=三\r\nOption2=1\r\n"
                                        "[Program]\r\nAppNum=2\r\nAppS0=%2\r\nAppD0=x\r\nAppS1=%1\r\nAppD1=y\r\n")
                             .arg(first, folder.path("gone.exe"), third));
    {
        TProcessForm form(platform::systemOs(), folder.dir.path());
        QCOMPARE(form.monitorList().count(), 2);
        QCOMPARE(form.updateList().count(), 1);
        QCOMPARE(form.ProgramTabSheet->AppSEdit->text(), first); // the first row loaded, not row 0 of the file
        form.close();
    }
    const IniFile ini = folder.settings();
    // The whole entry has to move together: path, text and option of the former App2 are all found
    // under index 1.
    QCOMPARE(ini.readValue("Control", "AppNum"), std::optional<QString>("2"));
    QCOMPARE(ini.readValue("Control", "App1"), std::optional<QString>(third));
    QCOMPARE(ini.readValue("Control", "Text1"), std::optional<QString>(QStringLiteral("三")));
    QCOMPARE(ini.readValue("Control", "Option1"), std::optional<QString>("1"));
    // Stale keys beyond the new count stay, unread.
    QCOMPARE(ini.readValue("Control", "App2"), std::optional<QString>(third));
    QCOMPARE(ini.readValue("Program", "AppNum"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Program", "AppS0"), std::optional<QString>(first));
    // The settings gave this update no label, so its source path became the label at load, and
    // close() writes that label out.
    QCOMPARE(ini.readValue("Program", "Text0"), std::optional<QString>(first));
}

void WindowTest::closeWritesControlsBack() {
    ProgramFolder folder;
    const QString watched = folder.makeFile("看门.exe");
    {
        TProcessForm form(platform::systemOs(), folder.dir.path());
        form.ProcTabSheet->TimeCheckBox->setChecked(true);
        // The blanks are there to tell the three fields apart at saving: the first two times are
        // stored trimmed, the one of the program page is not.
        form.ProcTabSheet->TimeEdit->setText(" 25 ");
        form.ControlTabSheet->AppRunTimeEdit->setText(" 7");
        form.ProgramTabSheet->AppTimeEdit->setText(" 35 ");
        form.ProgramTabSheet->RemindRadioButton->setChecked(true);
        form.ProgramTabSheet->RunAppCheckBox->setChecked(true);
        // The box goes on and off again, so the saved value has to be the last state, not a trace
        // of the change.
        form.LogTabSheet->CleanCheckBox->setChecked(true);
        form.LogTabSheet->CleanCheckBox->setChecked(false);
        form.SetupTabSheet->StartCheckBox->setChecked(true);
        // The lock is switched from the menu instead of its check box, and has to reach the saved
        // Safe section all the same.
        form.Menu.N20->trigger();
        // The entry goes straight into the list, past the page's fields, so close() has to save
        // the list and not what the fields show.
        form.monitorList().append({watched, QStringLiteral("看门程序"), "0", {}});
        form.state().PasswordDigest = "0308";
        form.close();
    }
    const IniFile ini = folder.settings();
    QCOMPARE(ini.readValue("Process", "SetTime"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Process", "Time"), std::optional<QString>("25"));
    QCOMPARE(ini.readValue("Control", "Time"), std::optional<QString>("7"));
    // Time= stands in three sections, but only the program page was given 35, so this match can
    // come from nowhere else.
    QVERIFY(folder.bytes("PROC.INI").contains("\r\nTime= 35 \r\n")); // this one is stored untrimmed
    QCOMPARE(ini.readValue("Program", "Remind"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Program", "Run"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Logo", "Clean"), std::optional<QString>("0"));
    QCOMPARE(ini.readValue("Control", "Start"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Safe", "Set"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Safe", "Password"), std::optional<QString>("0308"));
    QCOMPARE(ini.readValue("Control", "AppNum"), std::optional<QString>("1"));
    QCOMPARE(ini.readValue("Control", "App0"), std::optional<QString>(watched));
    // Raw bytes are compared to prove the encoding and the line ends: GBK text with CR LF.
    QVERIFY(folder.bytes("PROC.INI").contains(text::toGbk(QStringLiteral("Text0=看门程序\r\n"))));
    // This relies on XDG_CONFIG_HOME being set for the test process. With the variable empty, the
    // check would look in /autostart instead.
    QVERIFY(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/tarvonel.desktop"));
}

void WindowTest::hostileSettingsFileStillStarts() {
    ProgramFolder folder;
    QByteArray hostile;
    // The fixed seed yields the same bytes on each run, so a failure can be repeated. bounded(256)
    // gives 0 to 255, so zero bytes and bytes above 127 occur as well.
    QRandomGenerator random(20261222);
    for (int i = 0; i < 200000; ++i)
        hostile.append(static_cast<char>(random.bounded(256)));
    // Counts at the edge of an int, below zero and in a repeated section follow the noise. None of
    // them comes with App0 or AppS0, so the lists have to end up empty whichever count is taken.
    hostile += "\r\n[Control]\r\nAppNum=2147483647\r\nSetTime=";
    // The length is passed because append would otherwise stop at the first zero byte and add
    // nothing.
    hostile.append("\0\0\0", 3);
    hostile += "\r\n[Program]\r\nAppNum=-5\r\n";
    hostile += "[Process]\r\nTime=" + QByteArray(3 * 1024 * 1024, 'A') + "\r\n[Control]\r\nAppNum=3\r\n";
    folder.makeFile("PROC.INI", hostile);
    {
        TProcessForm form(platform::systemOs(), folder.dir.path());
        // A loop that trusted the huge count would run two thousand million times before getting
        // here.
        QCOMPARE(form.monitorList().count(), 0);
        QVERIFY(!form.ControlTabSheet->AppRunTimer->isActive());
        QCOMPARE(form.ProcTabSheet->TimeEdit->text(), QStringLiteral("1")); // 2047 letters are no interval
        QVERIFY(endsWithMessage(folder.logLines().last(), startMessage));
        form.close();
    }
    // What the program does not own stays byte for byte.
    QVERIFY(folder.bytes("PROC.INI").startsWith(hostile.left(200000)));
}

void WindowTest::unwritableFolderStillStartsAndCloses() {
    ProgramFolder folder;
    // Folders stand in for both files, since permissions alone would not stop root from writing.
    QDir(folder.dir.path()).mkdir("logo.txt"); // a log that can never be opened, even by root
    QDir(folder.dir.path()).mkdir("PROC.INI"); // and a settings file that can never be replaced
    TProcessForm form(platform::systemOs(), folder.dir.path());
    QSignalSpy closed(&form, &TProcessForm::closed);
    // An exception leaving append has to end at the guard; outside it, the test itself would be
    // aborted.
    widgets::runGuarded([&] { form.eventLog().append(QStringLiteral(" 一行")); }); // lost, silently
    MessageBoxAnswerer answerer; // the settings that cannot be saved are reported
    // The answer must be queued before close(), because the box opens inside that call and waits
    // for a button.
    answerer.answerNextBox(QMessageBox::Ok);
    form.close();
    // A failed save must not keep the window open: it reports once and still closes once.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QVERIFY(QFileInfo(folder.path("logo.txt")).isDir());
    QVERIFY(QFileInfo(folder.path("PROC.INI")).isDir());
    // The Hidden filter makes temporary files with a leading dot count too. The two folders made
    // above are not counted, as only files are listed.
    QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0); // no temporary left
}

void WindowTest::settingsFileStaysTheUsers_data() {
    QTest::addColumn<int>("existingMode"); // -1: none yet
    QTest::addColumn<int>("linkOwner");    // -1: no link; else PROC.INI is a link of that user to real.ini
    QTest::addColumn<bool>("written");
    // The -1 in the first column means that close() has to create the file itself, so its mode
    // cannot be inherited from an earlier one.
    QTest::newRow("first close") << -1 << -1 << true;
    QTest::newRow("one others could read") << 0644 << -1 << true;
    QTest::newRow("the user's own link, followed") << 0644 << int(::geteuid()) << true;
    // This row needs an owner other than the user running the tests. Where that cannot be
    // arranged, the test skips the row.
    QTest::newRow("a link planted by another user") << 0644 << 65534 << false;
}

// The settings file holds the password's hash: only its owner may read it; a link is followed only
// where the user (or root) made it.
void WindowTest::settingsFileStaysTheUsers() {
    QFETCH(int, existingMode);
    QFETCH(int, linkOwner);
    QFETCH(bool, written);
    ProgramFolder folder;
    const QByteArray before = "[StayAtTop]\r\nTop=1\r\n[Other]\r\nKey=kept\r\n";
    // file is where the bytes really live: PROC.INI itself, or real.ini when PROC.INI is only a
    // link to it. The checks of mode and content at the end look there.
    const QString file = linkOwner < 0 ? folder.path("PROC.INI") : folder.path("real.ini");
    if (existingMode >= 0) {
        folder.makeFile(QFileInfo(file).fileName(), before);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(existingMode)), 0);
    }
    if (linkOwner >= 0) {
        QVERIFY(QFile::link(file, folder.path("PROC.INI")));
        const QByteArray link = QFile::encodeName(folder.path("PROC.INI"));
        const bool planted = !written;
        // lchown changes the link itself, where chown would follow it and change real.ini. Giving
        // a file away needs root. The first half of the condition skips without trying when the
        // other user would be the one running the test.
        if (planted && (uid_t(linkOwner) == ::geteuid() || ::lchown(link.constData(), linkOwner, linkOwner) != 0))
            QSKIP("needs root to give a link to another user");
    }
    // Under this mask a file created in the usual way gets 0666 without 022, that is 0644. Finding
    // 0600 below therefore shows that the program narrows the mode itself. The mask holds for the
    // whole process, hence its restoring after the form is gone.
    const mode_t previousMask = ::umask(022);
    {
        TProcessForm form(platform::systemOs(), folder.dir.path());
        // The file says Top=1, so the flag tells whether it was read at all: false on a first
        // start and for the planted link, true for the two rows between.
        QCOMPARE(form.state().StayAtTopFlag, written && existingMode >= 0); // the planted link is not read either
        MessageBoxAnswerer answerer;
        if (!written)
            answerer.answerNextBox(QMessageBox::Ok); // the user hears that the settings were not saved
        form.close();
        QCOMPARE(answerer.boxes().size(), size_t(written ? 0 : 1));
        if (!written)
            QVERIFY(answerer.boxes()[0].text.startsWith(QStringLiteral("设置文件【")));
    }
    ::umask(previousMask);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
    if (written) {
        // 07777 strips the file type that st_mode also carries, leaving the permission bits, with
        // setuid, setgid and sticky included.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        // A key in a section unknown to the program must survive the rewrite where a file existed
        // before.
        QCOMPARE(folder.bytes(QFileInfo(file).fileName()).contains("\r\nKey=kept\r\n"), existingMode >= 0);
        QVERIFY(folder.settings().readValue("Safe", "Password").has_value());
    } else {
        // A refused save leaves the target untouched to the last byte, not merely readable.
        QCOMPARE(folder.bytes(QFileInfo(file).fileName()), before);
    }
    // Saving must go through the link to its target. Replacing PROC.INI by a new file would leave
    // real.ini stale and turn the link into a plain file.
    if (linkOwner >= 0)
        QCOMPARE(QFileInfo(folder.path("PROC.INI")).symLinkTarget(), file);
}

void WindowTest::logPageReloadsWhenItsTabIsChosen() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    QVERIFY(memoLines(form.LogTabSheet).isEmpty()); // a new log is not shown until reloaded
    form.eventLog().append(QStringLiteral(" 删除文件〖/tmp/程序.exe〗成功！"));
    clickTab(form, form.LogTabSheet);
    QCOMPARE(form.PageControl->currentWidget(), form.LogTabSheet);
    QStringList shown = memoLines(form.LogTabSheet);
    // Header, empty line, start line and the line just added make four.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], header);
    QVERIFY(endsWithMessage(shown[2], startMessage));
    QVERIFY(endsWithMessage(shown[3], QStringLiteral(" 删除文件〖/tmp/程序.exe〗成功！")));

    // Grown since: the next visit shows the new line after the others.
    form.eventLog().append(QStringLiteral(" 第二行"));
    // The log page is left and entered again, so that the second click is a real change of tab.
    clickTab(form, form.ProcTabSheet);
    clickTab(form, form.LogTabSheet);
    shown = memoLines(form.LogTabSheet);
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown.mid(0, 4), folder.logLines().mid(0, 4));
    QVERIFY(endsWithMessage(shown[4], QStringLiteral(" 第二行")));
    form.close();
}

void WindowTest::menuPageCommandDoesNotReloadLog() {
    ProgramFolder folder;
    const QString watched = folder.makeFile("watch.exe");
    // One watched program is enough to give the list a first row that can be selected. Without it,
    // both selection checks would say nothing.
    folder.writeSettings(QStringLiteral("[Control]\r\nAppNum=1\r\nApp0=%1\r\n").arg(watched));
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    QItemSelectionModel* selection = form.ControlTabSheet->AppListBox->selectionModel();
    form.Menu.C3->trigger(); // a page chosen from the menu does not run the tab's change handler
    QCOMPARE(form.PageControl->currentWidget(), form.ControlTabSheet);
    QVERIFY(!selection->hasSelection());
    clickTab(form, form.ProcTabSheet);
    clickTab(form, form.ControlTabSheet); // the user's click does: the first row is selected
    QVERIFY(selection->isRowSelected(0, {}));
    form.close();
}

void WindowTest::clearingAsksAndAlwaysReloads() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    showLogPageInFront(form);
    form.eventLog().append(QStringLiteral(" 某事"));
    MessageBoxAnswerer answerer;

    answerer.answerNextBox(QMessageBox::No);
    form.LogTabSheet->ClearBitbtnClick();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    const MessageBoxAnswerer::Box& question = answerer.boxes()[0];
    QCOMPARE(question.text, QStringLiteral("真的要清空日志文件吗?"));
    QCOMPARE(question.caption, QStringLiteral("注意"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons.size(), 2);
    QCOMPARE(question.defaultButton, QStringLiteral("否(&N)"));
    QCOMPARE(memoLines(form.LogTabSheet).size(), 4); // No still reloads the page
    QCOMPARE(folder.logLines().size(), 4);

    answerer.answerNextBox(QMessageBox::Yes);
    form.Menu.C4->trigger();
    QCOMPARE(folder.logLines(), (QStringList{header, QString()}));
    QCOMPARE(memoLines(form.LogTabSheet), (QStringList{header, QString()}));
    form.eventLog().append(QStringLiteral(" 之后"));
    QCOMPARE(folder.logLines().size(), 3);
    QVERIFY(endsWithMessage(folder.logLines()[2], QStringLiteral(" 之后")));
    form.close();
}

void WindowTest::exportWritesExactlyWhatIsShown() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    showLogPageInFront(form);
    form.eventLog().append(QStringLiteral(" 运行程序〖看门程序〗。"));
    form.LogTabSheet->ReBitBtnClick();
    const QStringList shown = memoLines(form.LogTabSheet);
    form.eventLog().append(QStringLiteral(" 不在页上"));

    MessageBoxAnswerer answerer;
    const QString target = folder.path("导出.txt");
    answerer.answerNextFileDialog(target);
    answerer.answerNextBox(QMessageBox::Ok);
    form.Menu.E1->trigger();
    QCOMPARE(folder.bytes("导出.txt"), text::toGbk(shown.join("\r\n") + "\r\n"));
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("保存文件成功!"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("成功"));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Information);

    // Cancelling the dialog does nothing at all.
    answerer.clear();
    answerer.answerNextFileDialog(QString());
    form.LogTabSheet->OutBitBtnClick();
    QVERIFY(answerer.boxes().empty());
    form.close();
}

void WindowTest::exportAsksBeforeOverwriting() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.LogTabSheet->ReBitBtnClick();
    const QString target = folder.makeFile("old.txt", "keep me");
    MessageBoxAnswerer answerer;

    // The same target is chosen twice, first refused and then accepted, so the file's old content
    // shows which answer was obeyed.
    answerer.answerNextFileDialog(target);
    answerer.answerNextBox(QMessageBox::No);
    form.LogTabSheet->OutBitBtnClick();
    QCOMPARE(folder.bytes("old.txt"), QByteArray("keep me"));
    QCOMPARE(answerer.boxes().size(), size_t(1)); // the question only, no message after No
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("文件已存在,要覆盖吗?"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("注意"));
    QCOMPARE(answerer.boxes()[0].defaultButton, QStringLiteral("否(&N)"));

    // Three answers are needed now: the path, the question and the message after saving.
    answerer.answerNextFileDialog(target);
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    form.LogTabSheet->OutBitBtnClick();
    // Nothing was logged since the reload, so page and log agree, and the export has to equal the
    // log byte for byte.
    QCOMPARE(folder.bytes("old.txt"), folder.bytes("logo.txt"));
    QCOMPARE(answerer.boxes().back().text, QStringLiteral("保存文件成功!"));
    form.close();
}

void WindowTest::exportOntoLiveLogIsRefused() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.LogTabSheet->ReBitBtnClick();
    // This line is in the log but not on the page. An export that went through would overwrite the
    // log with the shorter page and lose it.
    form.eventLog().append(QStringLiteral(" 不在页上"));
    const QByteArray before = folder.bytes("logo.txt");
    MessageBoxAnswerer answerer;
    answerer.answerNextFileDialog(folder.path("logo.txt"));
    // The log exists, so the question about overwriting still comes first, and the refusal only
    // after Yes.
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);
    form.LogTabSheet->OutBitBtnClick();
    QCOMPARE(answerer.boxes().size(), size_t(2));
    QCOMPARE(answerer.boxes()[1].text, QStringLiteral("保存文件出错!"));
    QCOMPARE(answerer.boxes()[1].caption, QStringLiteral("错误"));
    QCOMPARE(answerer.boxes()[1].icon, QMessageBox::Critical);
    QCOMPARE(folder.bytes("logo.txt"), before);
    form.close();
}

void WindowTest::cleanOnExitLeavesHeaderAndCloseLine() {
    ProgramFolder folder;
    {
        TProcessForm form(platform::systemOs(), folder.dir.path());
        form.eventLog().append(QStringLiteral(" 某事"));
        form.LogTabSheet->CleanCheckBox->setChecked(true);
        QVERIFY(form.Menu.N18->isChecked());
        form.close();
    }
    // The log is emptied before the closing line is added. In the other order only the header and
    // the empty line would be left.
    QStringList lines = folder.logLines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.mid(0, 2), (QStringList{header, QString()}));
    QVERIFY(endsWithMessage(lines[2], closeMessage));

    // A second start on the same folder shows both that the preference was saved and that the
    // cleaned log is continued, not begun anew.
    TProcessForm again(platform::systemOs(), folder.dir.path());
    QVERIFY(again.LogTabSheet->CleanCheckBox->isChecked());
    again.show();
    clickTab(again, again.LogTabSheet);
    const QStringList shown = memoLines(again.LogTabSheet);
    QCOMPARE(shown.size(), 4);
    QVERIFY(endsWithMessage(shown[2], closeMessage));
    QVERIFY(endsWithMessage(shown[3], startMessage));
    // Turned off again, or closing would empty the log once more.
    again.state().CleanFlag = false;
    again.close();
}

void WindowTest::mirroredPreferencesFollowEachOther() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    ProgramState& state = form.state();
    // Each row names a check box, its menu item and the flag behind them. The pointer to member
    // lets one loop check all four flags.
    const struct {
        QCheckBox* box;
        QAction* item;
        bool ProgramState::*flag;
    } mirrors[] = {
        {form.LogTabSheet->CleanCheckBox, form.Menu.N18, &ProgramState::CleanFlag},
        {form.SetupTabSheet->StartCheckBox, form.Menu.R4, &ProgramState::StartFlag},
        {form.SetupTabSheet->StayAtTopCheckBox, form.Menu.T2, &ProgramState::StayAtTopFlag},
        {form.SetupTabSheet->OpenPassCheckBox, form.Menu.N20, &ProgramState::LockFlag},
    };
    // The change starts once at the box and twice at the menu item, so both directions are
    // covered. All four preferences end switched on, which the checks after the loop rely on.
    for (const auto& mirror : mirrors) {
        const QString name = mirror.box->objectName();
        mirror.box->setChecked(true);
        QVERIFY2(mirror.item->isChecked() && state.*mirror.flag, qPrintable(name));
        mirror.item->trigger();
        // The brackets around the flag are needed, since ! binds more tightly than the .* operator
        // and would be applied to state itself.
        QVERIFY2(!mirror.box->isChecked() && !(state.*mirror.flag), qPrintable(name));
        mirror.item->trigger();
        QVERIFY2(mirror.box->isChecked() && state.*mirror.flag, qPrintable(name));
    }
    QVERIFY(!state.UnlockedFlag); // the lock is on
    QVERIFY(!state.TrayMenuOpensOnRightClick);
    // Here the preference acts on the window at once, unlike the start, where it waits for the
    // first restore.
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.Menu.T2->trigger();
    QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
    state.StartFlag = false;
    state.CleanFlag = false;
    form.close();
}

void WindowTest::enterMovesFocusToNextControl() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    // focusWidget() gives null while no window of the program is active, so the window has to be
    // active before any key is sent.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    form.selectPage(form.ControlTabSheet);
    form.ControlTabSheet->AppEdit->setFocus();
    QTest::keyClick(form.ControlTabSheet->AppEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.ControlTabSheet->TextEdit);

    form.selectPage(form.SetupTabSheet);
    form.SetupTabSheet->OldPassEdit->setFocus();
    // Key_Enter is the key of the number pad and Key_Return the main one; both have to move the
    // focus.
    QTest::keyClick(form.SetupTabSheet->OldPassEdit, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), form.SetupTabSheet->NewPassEdit);

    form.selectPage(form.ControlTabSheet);
    // The time field is disabled while its box is clear, and a disabled field cannot take the
    // focus.
    form.ControlTabSheet->AppRunTimeCheckBox->setChecked(true);
    form.ControlTabSheet->AppRunTimeEdit->setFocus();
    QTest::keyClick(form.ControlTabSheet->AppRunTimeEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.ControlTabSheet->OkButton);
    form.close();
}

void WindowTest::intervalTextsAreCorrected_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The limits are 1 and 10000. Text that is no whole number counts as too small and gives 1.
    QTest::newRow("zero") << "0" << "1";
    QTest::newRow("negative") << "-3" << "1";
    QTest::newRow("empty") << "" << "1";
    QTest::newRow("letters") << "12ab" << "1";
    QTest::newRow("too large") << "20000" << "10000";
    // This number overflows an int, yet it has to end at the upper limit and not be taken for text
    // that is no number.
    QTest::newRow("far too large") << "99999999999999999999999" << "10000";
    QTest::newRow("largest") << "10000" << "10000";
    QTest::newRow("blanks kept") << " 5 " << " 5 ";
}

void WindowTest::intervalTextsAreCorrected() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    // The three pages have the same trio of box, field and timer, so one typed text is checked on
    // each of them.
    const struct {
        QCheckBox* box;
        widgets::SpinEdit* edit;
        QTimer* timer;
    } intervals[] = {
        {form.ProcTabSheet->TimeCheckBox, form.ProcTabSheet->TimeEdit, form.ProcTabSheet->Timer},
        {form.ControlTabSheet->AppRunTimeCheckBox, form.ControlTabSheet->AppRunTimeEdit,
         form.ControlTabSheet->AppRunTimer},
        {form.ProgramTabSheet->AppTimeCheckBox, form.ProgramTabSheet->AppTimeEdit, form.ProgramTabSheet->AppTimer},
    };
    for (const auto& interval : intervals) {
        interval.box->setChecked(true);
        // Setting the text is enough to have it corrected; no key press or loss of focus is
        // needed.
        interval.edit->setText(typed);
        QCOMPARE(interval.edit->text(), shown);
        // The interval follows the corrected text: 20000 becomes 10000 and so 10000000 ms, while "
        // 5 " keeps its blanks and still gives 5000 ms.
        QCOMPARE(interval.timer->interval(), shown.trimmed().toInt() * 1000);
        // A correction while the timer is running must not stop it; clearing the box does, and
        // locks the field too.
        QVERIFY(interval.timer->isActive());
        interval.box->setChecked(false);
        QVERIFY(!interval.timer->isActive());
        QVERIFY(!interval.edit->isEnabled());
    }
    form.close();
}

void WindowTest::closeTabClosesTheProgram() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    QSignalSpy closed(&form, &TProcessForm::closed);
    // This tab is a command rather than a page: the click itself closes the form, which can still
    // be examined as it lives until the end of the test.
    clickTab(form, form.CloseTabSheet);
    QCOMPARE(closed.count(), 1);
    QVERIFY(form.hasClosed());
    QVERIFY(endsWithMessage(folder.logLines().last(), closeMessage));
    QVERIFY(QFile::exists(folder.path("PROC.INI")));
    form.close(); // a second close changes nothing
    QCOMPARE(closed.count(), 1);
    // Still header, empty line, start and one closing line; a second close that did its work again
    // would give five.
    QCOMPARE(folder.logLines().size(), 4);
}

void WindowTest::frameHasDocumentedPagesAndMenu() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    QStringList captions;
    for (int i = 0; i < form.PageControl->count(); ++i)
        captions << form.PageControl->tabText(i);
    QCOMPARE(captions, (QStringList{"进程", "监控", "程序", "日志", "设置", "退出"}));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.width(), 535);
    // The menu bar is taken out because its height depends on the style and font, while the area
    // below it is fixed.
    QCOMPARE(form.height() - form.menuBar()->sizeHint().height(), 377);
    QCOMPARE(form.findChild<QLabel*>("HintPanel")->width(), 250);
    QCOMPARE(form.TrayIcon->toolTip(), QStringLiteral("tarvonel"));

    const struct {
        QAction* item;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {form.Menu.X2, "退出(&X)", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {form.Menu.R2, "刷新进程(&R)", QKeySequence(Qt::Key_F5)},
        {form.Menu.K1, "杀进程(&K)", QKeySequence(Qt::Key_Delete)},
        {form.Menu.D3, "杀进程并删文件(&D)", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {form.Menu.C4, "清空日志文档(&C)", {}},
        {form.Menu.N18, "退出清空(&C)", {}},
        {form.Menu.A5, "关于(&A)", {}},
    };
    for (const auto& item : items) {
        QCOMPARE(item.item->text(), QString::fromUtf8(item.caption));
        // Items listed with {} must have no shortcut at all, so one added by accident fails here
        // as well.
        QCOMPARE(item.item->shortcut(), item.shortcut);
    }

    // The hint of the control under the mouse reaches the status bar's first panel.
    QStatusTipEvent tip(form.Menu.N18->statusTip());
    // Qt sends this event itself when the mouse enters a control with a hint. Sending it directly
    // spares the test a real mouse.
    QApplication::sendEvent(&form, &tip);
    QCOMPARE(form.findChild<QLabel*>("HintPanel")->text(), QStringLiteral("退出系统清空日志文档"));
    form.close();
}

void WindowTest::escapingErrorIsDiscarded() {
    QObject sender;
    int stepsDone = 0;
    QTimer timer;
    // The counter goes up before the throw, so reaching 1 proves that the slot ran, and the test
    // going on proves that the error went no further.
    widgets::connectGuarded(&timer, &QTimer::timeout, &sender, [&] {
        ++stepsDone;
        throw std::runtime_error("fails half-way");
    });
    timer.setSingleShot(true);
    // The timeout comes only once the event loop runs, which the next line sees to while it waits.
    timer.start(0);
    QTRY_COMPARE(stepsDone, 1);

    // An error escaping an event handler is discarded by the application itself.
    class Throwing : public QObject {
    protected:
        bool event(QEvent*) override { throw std::runtime_error("unguarded"); }
    } throwing;
    QEvent event(QEvent::User);
    // Plain Qt would let the exception through, so this needs an application object that catches
    // it. The result false means that the event counts as not handled.
    QCOMPARE(QCoreApplication::sendEvent(&throwing, &event), false);
}

void WindowTest::fileIconOnlyForExistingFiles() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    // The file only has to exist; its content need not be a real program for an icon to be
    // returned.
    QVERIFY(!form.GetIco(folder.makeFile("程序.exe")).isNull());
    QVERIFY(form.GetIco(folder.dir.path()).isNull()); // a folder is never an existing file
    QVERIFY(form.GetIco(folder.path("missing.exe")).isNull());
    QVERIFY(form.GetIco(QString()).isNull());
    // The tray menu's banner is made when the menu first opens.
    emit form.TrayPopupMenu->aboutToShow();
    QCOMPARE(form.MenuImage->pixmap().size(), QSize(28, 259));
    QVERIFY(form.MenuImage->isHidden());
    form.close();
}

// Nothing may be cut off at the fixed size: every shown control lies inside its page, and every
// caption gets the width it asks for. With TARVONEL_SCREENSHOT_DIR set, each page is saved as a
// picture for a person to look at.
void WindowTest::everyPageFitsTheFixedWindow() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    const QString pictures = qEnvironmentVariable("TARVONEL_SCREENSHOT_DIR");
    // The last tab is left out, as it is the one that closes the program.
    for (int i = 0; i + 1 < form.PageControl->count(); ++i) {
        QWidget* page = form.PageControl->widget(i);
        form.selectPage(page);
        // Layout is finished through posted events, so positions and sizes are only reliable after
        // they have been handled.
        QApplication::processEvents();
        if (!pictures.isEmpty())
            form.grab().save(pictures + "/" + page->objectName() + ".png");
        // The search goes down through all levels, so a control may sit inside a group. Its
        // position is therefore mapped to the page before the comparison.
        for (QWidget* control : page->findChildren<QWidget*>()) {
            // The inner parts of scrolling views and the scroll bars are passed over, since
            // content there may be larger than what is visible.
            if (!control->isVisible() || control->parentWidget()->inherits("QAbstractScrollArea") ||
                control->inherits("QScrollBar"))
                continue;
            const QRect inPage(control->mapTo(page, QPoint(0, 0)), control->size());
            QVERIFY2(page->rect().contains(inPage),
                     qPrintable(page->objectName() + ": " + control->objectName() + " leaves its page"));
            // A control without a minimum hint reports -1 here and passes the width check.
            int needed = control->minimumSizeHint().width();
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                // Push buttons ask for a minimum width of their own; what matters is the caption.
                QString caption = button->text();
                caption.remove('&');
                // The & only marks the access key and is not drawn, so it was removed before
                // measuring. With an icon 16 wide, a caption of 60 needs 60 + 8 + 16 + 4 = 88.
                needed = button->fontMetrics().horizontalAdvance(caption) + 8 +
                         (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            }
            // Width is checked for buttons and labels only; for other controls, lying inside the
            // page is enough.
            if (control->inherits("QAbstractButton") || control->inherits("QLabel"))
                QVERIFY2(control->width() >= needed,
                         qPrintable(page->objectName() + ": " + control->objectName() + " is cut off"));
        }
    }
    form.close();
}
