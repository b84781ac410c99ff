#include "updater/UpdatePassWindowTest.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/IniFile.h"
#include "eventlog/LogMessages.h"
#include "eventlog/LogPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ShownLogPage.h"
#include "updater/ProgramSetup.h"
#include "updater/UpdatePass.h"
#include "widgets/ErrorGuard.h"
#include "widgets/SpinEdit.h"

using namespace tarvonel;
using namespace updater_test;
namespace t = updateText;

namespace {

const time_t someTime = localInstant(2024, 3, 15, 13, 45, 30);

// The timer on, with an interval that never elapses during a test: passes are called directly.
void switchTimerOn(ProgramPage* page) {
    page->AppTimeEdit->setText("10000");
    page->AppTimeCheckBox->setChecked(true);
    QVERIFY(page->AppTimer->isActive());
}

QString memoLastLine(const ProgramSetup& s) {
    const QStringList lines = s.form->LogTabSheet->LogoMemo->toPlainText().split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.constLast();
}

QString executableScript(const ProgramSetup& s, const QString& name, const QString& marker, time_t modified) {
    const QString path = s.file(name, "#!/bin/sh\necho ran >> '" + marker.toUtf8() + "'\n", modified);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A file of `megabytes` MB that is neither sparse nor one byte repeated, dated `modified`.
QString largeFile(const ProgramSetup& s, const QString& name, int megabytes, time_t modified) {
    const QString path = s.folder.path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    QByteArray block(1 << 20, 'x');
    for (int i = 0; i < megabytes; ++i) {
        for (int at = 0; at < block.size(); at += 4096)
            block[at] = char(i + at / 4096);
        file.write(block);
    }
    file.close();
    setModifiedAt(path, modified);
    return path;
}

QByteArray digestOf(const QString& path) {
    QFile file(path);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file))
        return {};
    return digest.result();
}

const QString closeLine = QStringLiteral(" 关闭〖tarvonel〗。");

} // namespace

void UpdatePassWindowTest::newerSourcesAreCopiedOnce() {
    ProgramSetup s;
    const QString newer = s.file("newer.exe", "new", someTime);
    const QString older = s.file("older.exe", "older", someTime - 600);
    const QString same = s.file("same.exe", "same", someTime - 100);
    const QString d1 = s.file("d1.exe", "d1", someTime - 100);
    const QString d2 = s.file("d2.exe", "d2", someTime - 100);
    const QString d3 = s.file("d3.exe", "d3", someTime - 100);
    s.addRow(newer, d1);
    s.addRow(older, d2);
    s.addRow(same, d3);
    switchTimerOn(s.page);
    showLogPageInFront(*s.form);
    const int lines = s.logSize();

    s.runPass();
    QCOMPARE(s.messages(lines), QStringList{logText::copied(newer, d1)});
    QCOMPARE(readFile(d1), QByteArray("new"));
    QCOMPARE(modifiedOf(d1).tv_sec, modifiedOf(newer).tv_sec);
    QCOMPARE(readFile(d2), QByteArray("d2"));
    QCOMPARE(readFile(d3), QByteArray("d3"));
    QCOMPARE(memoLastLine(s), s.folder.logLines().constLast()); // the log page was reloaded
    QVERIFY(s.page->AppTimer->isActive());

    // Equal dates now: the next pass only reloads the log page.
    s.form->eventLog().append(" 标记");
    s.runPass();
    QCOMPARE(s.messages(lines + 1), QStringList{QStringLiteral(" 标记")});
    QVERIFY(memoLastLine(s).endsWith(QStringLiteral(" 标记")));
    QVERIFY(s.page->AppTimer->isActive());
}

// Copied on the first pass without date test or question, replacing a file of that name there;
// the row then names the file, also in PROC.INI after the close.
void UpdatePassWindowTest::folderDestinationBecomesTheFileInIt() {
    ProgramSetup s;
    const QString source = s.file("工具.exe", "new", someTime - 600);
    const QString folder = s.makeFolder("目标");
    const QString inside = s.file("目标/工具.exe", "newer but replaced", someTime);
    s.addRow(source, folder);
    s.page->RemindRadioButton->setChecked(true);
    const int lines = s.logSize();
    MessageBoxAnswerer answerer;

    s.runPass();
    QVERIFY(answerer.boxes().empty());
    QCOMPARE(s.messages(lines), QStringList{logText::copied(source, folder)});
    QCOMPARE(readFile(inside), QByteArray("new"));
    QCOMPARE(s.list().at(0).destination, inside);

    s.runPass(); // a file row now, with equal dates
    QCOMPARE(s.logSize(), lines + 1);

    s.form->close();
    QCOMPARE(s.folder.settings().readString("Program", "AppD0", QString()), inside);
}

void UpdatePassWindowTest::folderDestinationWithoutItsSource() {
    ProgramSetup s;
    const QString source = s.file("app.exe", "x", someTime);
    const QString folder = s.makeFolder("into");
    s.addRow(source, folder);
    QFile::remove(source); // gone after the row was loaded
    const int lines = s.logSize();

    s.runPass();
    QCOMPARE(s.messages(lines), QStringList{logText::copyFailed(source, folder)});
    QCOMPARE(s.list().at(0).destination, folder + "/app.exe");
    QCOMPARE(entries(folder), QStringList());
    s.runPass(); // neither file exists: no case applies
    s.runPass();
    QCOMPARE(s.logSize(), lines + 1);
}

void UpdatePassWindowTest::overwriteQuestion() {
    ProgramSetup s;
    const QString source = s.file("app.exe", "new", someTime);
    const QString target = s.file("old.exe", "old", someTime - 100);
    s.addRow(source, target);
    s.page->RemindRadioButton->setChecked(true);
    const int lines = s.logSize();
    MessageBoxAnswerer answerer;

    for (int pass = 0; pass < 2; ++pass) {
        answerer.answerNextBox(QMessageBox::No);
        s.runPass();
    }
    QCOMPARE(answerer.boxes().size(), size_t(2));
    const MessageBoxAnswerer::Box& question = answerer.boxes()[0];
    QCOMPARE(question.text, QStringLiteral("文件 ") + target + QStringLiteral(" 已存在,要覆盖吗?"));
    QCOMPARE(question.caption, QStringLiteral("注意"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
    QCOMPARE(question.defaultButton, QStringLiteral("否(&N)"));
    QCOMPARE(s.messages(lines), (QStringList{logText::copyCancelled(), logText::copyCancelled()}));
    QCOMPARE(readFile(target), QByteArray("old"));

    answerer.answerNextBox(QMessageBox::Yes);
    s.runPass();
    QCOMPARE(s.messages(lines + 2), QStringList{logText::copied(source, target)});
    QCOMPARE(readFile(target), QByteArray("new"));
}

// A file row runs its copy after a successful copy only; a folder row after every copy into it.
void UpdatePassWindowTest::runAfterCopying() {
    ProgramSetup s;
    const QString marker = s.folder.path("runs");
    const QString source = executableScript(s, "app.sh", marker, someTime);
    const QString target = s.file("target.sh", "old", someTime - 100);
    const QString into = s.makeFolder("into");
    const QString missing = s.folder.path("missing.sh");
    const QString emptyFolder = s.makeFolder("empty");
    const QString upToDate = s.file("current.sh", "same", someTime);
    s.addRow(source, target);
    s.addRow(source, into);
    s.addRow(missing, emptyFolder);
    s.addRow(source, upToDate); // no copy needed: nothing is run
    s.page->RunAppCheckBox->setChecked(true);
    const int lines = s.logSize();

    s.runPass();
    const QString copyInFolder = into + "/app.sh";
    QCOMPARE(s.messages(lines),
             (QStringList{logText::copied(source, target), logText::ran(target), logText::copied(source, into),
                          logText::ran(copyInFolder), logText::copyFailed(missing, emptyFolder)}));
    // The failed copy into a folder was tried all the same; the file is not there, so nothing ran
    // and, without the reminder, nothing is said.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("ran\nran\n"), 10000);
}

// A folder nothing can be written into, for root too: the copy fails, the old file stays, no
// box comes, nothing is run.
void UpdatePassWindowTest::readOnlyDestinationFolder() {
    ProgramSetup s;
    const QString marker = s.folder.path("runs");
    const QString source = executableScript(s, "app.sh", marker, someTime);
    const QString folder = s.makeFolder("locked");
    const QString target = s.file("locked/app.sh", "old", someTime - 100);
    s.addRow(source, target);
    const QString other = s.makeFolder("locked2");
    s.addRow(source, other);
    ReadOnlyFolder locked(folder);
    ReadOnlyFolder locked2(other);
    if (!locked.engaged() || !locked2.engaged())
        QSKIP("no way to make a folder read-only for this user here");
    s.page->RemindRadioButton->setChecked(true);
    s.page->RunAppCheckBox->setChecked(true);
    const int lines = s.logSize();
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Yes);
    answerer.answerNextBox(QMessageBox::Ok);

    s.runPass();
    QCOMPARE(answerer.boxes().size(), size_t(2)); // the question, then the folder row's failed run
    QCOMPARE(answerer.boxes()[1].text, t::openFailedBox);
    QCOMPARE(s.messages(lines), (QStringList{logText::copyFailed(source, target), logText::copyFailed(source, other),
                                             logText::openFailed(other + "/app.sh")}));
    QCOMPARE(readFile(target), QByteArray("old"));
    QCOMPARE(entries(folder), QStringList{"app.sh"});
    QCOMPARE(s.list().at(1).destination, other + "/app.sh");
    QVERIFY(!QFile::exists(marker));
}

void UpdatePassWindowTest::runningProgramIsReplaced() {
    ProgramSetup s;
    const QString program = s.folder.path("running");
    QVERIFY(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(setModifiedAt(program, someTime - 100));
    QProcess running;
    running.start(program, {});
    QVERIFY(running.waitForStarted(10000) && running.waitForReadyRead(10000));
    const QString source = s.file("update", "#!/bin/sh\n", someTime);
    s.addRow(source, program);
    const int lines = s.logSize();

    s.runPass();
    QCOMPARE(s.messages(lines), QStringList{logText::copied(source, program)});
    QCOMPARE(readFile(program), QByteArray("#!/bin/sh\n"));
    QCOMPARE(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished(10000);
}

// The refusal's line cannot be written (the log has become a folder): that line is lost alone,
// the pass goes on with the rows after it and the timer stays on.
void UpdatePassWindowTest::unwritableLogLineLeavesThePassGoing() {
    ProgramSetup s;
    const QString source = s.file("app.exe", "new", someTime);
    const QString target = s.file("old.exe", "old", someTime - 100);
    const QString later = s.file("later.exe", "later", someTime - 100);
    s.addRow(source, target);
    s.addRow(source, later);
    s.page->RemindRadioButton->setChecked(true);
    switchTimerOn(s.page);
    QVERIFY(QFile::remove(s.folder.path("logo.txt")));
    QVERIFY(QDir(s.folder.dir.path()).mkdir("logo.txt"));
    s.form->LogTabSheet->ReBitBtnClick(); // closes the log; it cannot be opened again
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::No);
    answerer.answerNextBox(QMessageBox::No); // the later row asks as well

    widgets::runGuarded([&] { s.page->AppTimerTimer(); });
    QCOMPARE(answerer.boxes().size(), size_t(2));
    QVERIFY(s.page->AppTimer->isActive());
    QCOMPARE(readFile(target), QByteArray("old"));
    QCOMPARE(readFile(later), QByteArray("later"));
    QDir(s.folder.path("logo.txt")).removeRecursively();
}

// Closing from the tray while the question is open: the close saves the list and writes its
// line; the pass then touches nothing more, whatever the answer.
void UpdatePassWindowTest::closingTheWindowDuringTheQuestion() {
    ProgramSetup s;
    const QString source = s.file("app.exe", "new", someTime);
    const QString target = s.file("old.exe", "old", someTime - 100);
    const QString folder = s.makeFolder("into");
    s.addRow(source, target);
    s.addRow(source, folder);
    s.page->RemindRadioButton->setChecked(true);
    switchTimerOn(s.page);
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Yes, [&] { s.form->close(); });

    s.runPass();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 关闭〖tarvonel〗。"));
    QCOMPARE(readFile(target), QByteArray("old"));
    QCOMPARE(entries(folder), QStringList());
    QCOMPARE(s.list().at(1).destination, folder);
    QCOMPARE(s.folder.settings().readString("Program", "AppD1", QString()), folder);
    QVERIFY(!s.page->AppTimer->isActive());
}

// The copies run on a thread of their own. The pass waits for each with its timer off, also when
// the box is ticked again meanwhile, and a tick meanwhile starts no second pass; it then goes on in
// order (the run after the copy, the next row) and at its end reloads the log page and switches
// the timer on again.
void UpdatePassWindowTest::passGoesOnInOrderAfterItsCopies() {
    ProgramSetup s;
    const QString marker = s.folder.path("runs");
    const QString source = executableScript(s, "app.sh", marker, someTime);
    const QString target = s.file("target.sh", "old", someTime - 100);
    const QString into = s.makeFolder("into");
    const QString later = s.file("later.sh", "later", someTime - 100);
    s.addRow(source, target);
    s.addRow(source, into);
    s.addRow(source, later);
    s.page->RunAppCheckBox->setChecked(true);
    switchTimerOn(s.page);
    showLogPageInFront(*s.form);
    const int lines = s.logSize();
    QSignalSpy ended(s.page, &ProgramPage::updatePassEnded);

    s.page->AppTimerTimer();
    QVERIFY(s.page->updatePassRunning());
    QVERIFY(!s.page->AppTimer->isActive());
    s.page->AppTimeCheckBox->setChecked(false);
    s.page->AppTimeCheckBox->setChecked(true);
    QVERIFY(!s.page->AppTimer->isActive());
    s.page->AppTimerTimer();

    QTRY_VERIFY_WITH_TIMEOUT(!s.page->updatePassRunning(), 20000);
    QCOMPARE(ended.count(), 1);
    const QString inFolder = into + "/app.sh";
    QCOMPARE(s.messages(lines),
             (QStringList{logText::copied(source, target), logText::ran(target), logText::copied(source, into),
                          logText::ran(inFolder), logText::copied(source, later), logText::ran(later)}));
    QCOMPARE(s.list().at(1).destination, inFolder);
    QCOMPARE(memoLastLine(s), s.folder.logLines().constLast());
    QVERIFY(s.page->AppTimer->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("ran\nran\nran\n"), 10000);
    QCOMPARE(ended.count(), 1);
}

// Closed while a large copy runs: the copy stops (or ends first), the target is the old file or
// the new one byte for byte, no temporary file is left, no later row has its turn, and the close
// still saves the settings and writes its line last.
void UpdatePassWindowTest::closingTheWindowDuringALargeCopy() {
    ProgramSetup s;
    const QString source = largeFile(s, "large.bin", 128, someTime);
    const QString folder = s.makeFolder("destination");
    const QString target = s.file("destination/target.bin", "old", someTime - 100);
    const QString later = s.file("destination/later.bin", "later", someTime - 100);
    s.addRow(source, target);
    s.addRow(source, later);
    switchTimerOn(s.page);
    const int lines = s.logSize();

    s.page->AppTimerTimer();
    QVERIFY(s.page->updatePassRunning());
    s.form->close();
    QVERIFY(!s.page->updatePassRunning());
    QVERIFY(!s.page->AppTimer->isActive());

    const bool replaced = readFile(target) != "old";
    if (replaced)
        QCOMPARE(digestOf(target), digestOf(source));
    QCOMPARE(entries(folder), (QStringList{"later.bin", "target.bin"}));
    QCOMPARE(readFile(later), QByteArray("later"));
    const QStringList expected =
        replaced ? QStringList{logText::copied(source, target), closeLine} : QStringList{closeLine};
    QCOMPARE(s.messages(lines), expected);
    QCOMPARE(s.folder.settings().readString("Program", "AppD1", QString()), later);
}

// The copy has ended on its thread but its report still waits in the queue when the window
// closes: the copy is kept, logged before the close line, and the folder row's new destination is
// saved; nothing is run after the close.
void UpdatePassWindowTest::closingTheWindowBeforeAFinishedCopyIsReported() {
    ProgramSetup s;
    const QString marker = s.folder.path("runs");
    const QString source = executableScript(s, "app.sh", marker, someTime);
    const QString into = s.makeFolder("into");
    const QString later = s.file("later.sh", "later", someTime - 100);
    s.addRow(source, into);
    s.addRow(source, later);
    s.page->RunAppCheckBox->setChecked(true);
    const int lines = s.logSize();

    s.page->AppTimerTimer();
    // Busy here without handling events, as a long handler would be, until the copy is in place.
    const QString copied = into + "/app.sh";
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(copied) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    QVERIFY(s.page->updatePassRunning());
    s.form->close();

    QCOMPARE(s.messages(lines), (QStringList{logText::copied(source, into), closeLine}));
    QCOMPARE(s.list().at(0).destination, copied);
    QCOMPARE(s.folder.settings().readString("Program", "AppD0", QString()), copied);
    QCOMPARE(readFile(later), QByteArray("later"));
    QCoreApplication::processEvents(); // the late report finds the pass over
    QCOMPARE(s.messages(lines).size(), 2);
    QVERIFY(!QFile::exists(marker));
}
