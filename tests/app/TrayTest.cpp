/*
 * Drives the main window, its tray and desktop menus, the setup page and the password prompt
 * through the same actions and slots a user would trigger, then checks flags, visibility, message
 * texts and log lines. Tests that need a window build a Setup, so settings given as INI text are
 * on disk before the form reads them. The prompt and message boxes are answered by helpers that
 * must be armed before the command that opens them. Because the prompt opens without blocking, a
 * test then waits with promptAnswered or a QTRY macro, which spins the event loop, before it looks
 * at the result.
 */
#include "app/TrayTest.h"

#include "app/TrayFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/DesktopTrayMenu.h"
#include "app/Password.h"
#include "app/SetupPage.h"
#include "app/TAbout.h"
#include "app/TCheckPassForm.h"
#include "app/TProcessForm.h"
#include "app/TrayMenu.h"
#include "eventlog/LogPage.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"
#include "updater/ProgramPage.h"

using namespace tarvonel;


// Three flags and two controls must agree: LockFlag is the opposite of both UnlockedFlag and
// TrayMenuOpensOnRightClick, and the check box and the menu item N20 show LockFlag. The lock is
// switched once from each control, and the other one is then checked, so both directions of the
// link are covered.
void TrayTest::lockStateFollowsTheSettingsAndTheMirrors() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=\r\n"));
    QVERIFY(s.state().LockFlag);
    QVERIFY(!s.state().UnlockedFlag);
    QVERIFY(!s.state().TrayMenuOpensOnRightClick);
    QVERIFY(s.form->TrayIcon->isVisible()); // active from the start

    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(false); // lock off from the page
    QVERIFY(!s.state().LockFlag && s.state().UnlockedFlag && s.state().TrayMenuOpensOnRightClick);
    QVERIFY(!s.form->Menu.N20->isChecked());
    s.form->Menu.N20->trigger(); // and on again from the menu
    QVERIFY(s.state().LockFlag && !s.state().UnlockedFlag && !s.state().TrayMenuOpensOnRightClick);
    QVERIFY(s.form->SetupTabSheet->OpenPassCheckBox->isChecked());
}

// procminize copies the opposite of LockFlag into both unlock flags. With the lock on, the flags
// set by hand fall back to false; with the lock off, they come out true.
void TrayTest::minimisingResetsTheUnlockFromTheLock() {
    Setup s;
    s.form->show();
    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(true);
    // Setting the flags directly reaches the unlocked state without going through the prompt.
    s.state().UnlockedFlag = true; // as after a right password
    s.state().TrayMenuOpensOnRightClick = true;
    s.form->procminize();
    QVERIFY(!s.state().UnlockedFlag); // the tray menu stops opening at once
    QVERIFY(!s.state().TrayMenuOpensOnRightClick);
    QVERIFY(s.form->TrayIcon->isVisible());
    // Checked just where no tray exists, since with one the window may hide in it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QVERIFY(s.form->isVisible()); // with no tray the window only minimises

    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(false);
    s.form->procminize();
    QVERIFY(s.state().UnlockedFlag && s.state().TrayMenuOpensOnRightClick);
}

void TrayTest::rightPasswordRestoresOnTheProcessPage() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=%1\r\n").arg(storedFormOf("门")));
    // Starting from the log page makes the later page check meaningful: the restore itself has to
    // switch to the process page.
    s.form->selectPage(s.form->LogTabSheet);
    // Counted before the restore, so that the test measures one added line and not a total.
    int refreshesBefore = s.refreshLines();
    // A failed QCOMPARE in this callback leaves the callback alone, not the test. The fixture then
    // rejects the prompt, so the wait below still ends.
    whenPromptOpens([](TCheckPassForm* prompt) {
        QCOMPARE(prompt->windowTitle(), QStringLiteral("密码检测"));
        QCOMPARE(prompt->size(), QSize(291, 112));
        QCOMPARE(prompt->focusWidget(), prompt->PasswordEdit);
        typeAndConfirm(prompt, QStringLiteral("门"));
    });
    s.form->N5Click(); // the tray icon's double click
    // N5Click has returned with the prompt still open; the callback runs inside this wait. The
    // checks that follow would be too early without it.
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(s.state().UnlockedFlag);
    QVERIFY(s.state().TrayMenuOpensOnRightClick);
    QVERIFY(s.form->isVisible());
    QVERIFY(!s.form->TrayIcon->isVisible());
    QCOMPARE(s.form->PageControl->currentWidget(), s.form->ProcTabSheet);
    QCOMPARE(s.refreshLines(), refreshesBefore + 1);
}

void TrayTest::wrongPasswordKeepsTheTextAndTheWindowHidden() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=03080C401BD8\r\n")); // "abc", stored the old way
    MessageBoxAnswerer answerer;
    // Queued before the wrong password is typed, because the error box has to be answered before
    // typeAndConfirm can return.
    answerer.answerNextBox(QMessageBox::Ok);
    whenPromptOpens([&answerer](TCheckPassForm* prompt) {
        typeAndConfirm(prompt, "abd");
        // By now the box has come and gone, so its recorded text, caption and icon can be read.
        QCOMPARE(answerer.boxes().size(), size_t(1));
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("密码错误!"));
        QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
        QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
        QCOMPARE(prompt->PasswordEdit->text(), QStringLiteral("abd")); // the text stays for another try
        QVERIFY(prompt->isVisible());
        // A wrong password leaves the prompt open, so it has to be cancelled here or
        // promptAnswered would run into its time limit.
        prompt->CancelButton->click();
    });
    s.form->N5Click();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(!s.state().UnlockedFlag);
    QVERIFY(!s.form->isVisible());
    QVERIFY(s.form->TrayIcon->isVisible());
}

void TrayTest::cancelLeavesTheWindowHidden() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\n"));
    whenPromptOpens([](TCheckPassForm* prompt) { prompt->CancelButton->click(); });
    s.form->N5Click();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(!s.form->isVisible());
    QVERIFY(!s.state().UnlockedFlag);
    QVERIFY(!s.state().TrayMenuOpensOnRightClick);
    // Zero in total: neither the locked start nor the cancelled prompt wrote a refresh line, so no
    // restore took place.
    QCOMPARE(s.refreshLines(), 0);
}

void TrayTest::legacyStoredPasswordStillUnlocks() {
    // A fresh start's empty password, with the lock on: an empty entry unlocks.
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=\r\n"));
    // A null QString leaves the edit empty, so Enter confirms an empty password.
    whenPromptOpens([](TCheckPassForm* prompt) { typeAndConfirm(prompt, QString()); });
    s.form->N5Click();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(s.form->isVisible());
}

// Follows a password change from an old stored form to the file on disk: the three fields are
// filled, the success box is answered, the form is closed and the settings are read back.
void TrayTest::changingThePasswordStoresTheStrongForm() {
    Setup s(QStringLiteral("[Safe]\r\nPassword=03080C401BD8\r\n"));
    SetupPage* page = s.form->SetupTabSheet;
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Ok);
    page->OldPassEdit->setText("abc");
    page->NewPassEdit->setText(QStringLiteral("新 密码"));
    page->RepPassEdit->setText(QStringLiteral("新 密码"));
    page->OKPassButton->click();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("更改密码成功!"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("恭喜"));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Information);
    for (QLineEdit* edit : {page->OldPassEdit, page->NewPassEdit, page->RepPassEdit})
        QVERIFY(edit->text().isEmpty());
    QVERIFY(!s.state().LockFlag); // changing the password does not lock
    // Closing writes the settings, so the file is read after this and not before. The Setup
    // destructor closes the form once more.
    s.form->close();
    const QString stored = s.folder.settings().readString("Safe", "Password", {});
    QVERIFY(stored.startsWith("$argon2id$"));
    // The digest is tested by matching and not by comparing text, which also shows that the inner
    // blank and the Chinese characters survive.
    QVERIFY(passwordMatches(QStringLiteral("新 密码"), stored));
    // Searches the raw bytes of the whole file, so the ChangPass result for the new password may
    // not turn up under another key either.
    QVERIFY(!s.folder.bytes("PROC.INI").contains(ChangPass(QStringLiteral("新 密码")).toLatin1()));
}

// The stored password is "abc", and each row breaks one condition. "abd" is simply wrong; "x"
// against "x " shows that the new password and its repetition are compared without trimming; "abc
// " shows the same for the old password.
void TrayTest::refusedChangeTellsNothingMore_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("again");
    QTest::newRow("old wrong") << "abd" << "x" << "x";
    QTest::newRow("trailing blank") << "abc" << "x" << "x ";
    QTest::newRow("old with a blank") << "abc " << "x" << "x";
}

// Runs once for each row of the data function. All rows expect the same message, so the user
// cannot tell from it whether the old password or the repetition was at fault.
void TrayTest::refusedChangeTellsNothingMore() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, again);
    Setup s(QStringLiteral("[Safe]\r\nPassword=03080C401BD8\r\n"));
    // The last check asks which field has the focus, so the window is shown and the page brought
    // to the front first.
    s.form->show();
    SetupPage* page = s.form->SetupTabSheet;
    s.form->selectPage(page);
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Ok);
    page->OldPassEdit->setText(oldText);
    page->NewPassEdit->setText(newText);
    page->RepPassEdit->setText(again);
    page->OKPassButtonClick();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("更改密码错误!"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
    QCOMPARE(page->OldPassEdit->text(), oldText); // the fields keep their text
    QCOMPARE(page->RepPassEdit->text(), again);
    // A refused change must leave the stored digest exactly as it was loaded, old form included.
    QCOMPARE(s.state().PasswordDigest, QStringLiteral("03080C401BD8"));
    QCOMPARE(s.form->focusWidget(), page->OldPassEdit);
}

// Pairs four tray commands with the page they must bring up. With the lock on they still restore
// the window directly, without a prompt, so no wait is needed.
void TrayTest::pageCommandsRestoreWithoutThePageChangeHandler() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\n"));
    // The lock is on: the page commands do not ask (they cannot be reached from the tray then).
    const struct {
        QAction* item;
        QWidget* page;
    } commands[] = {
        {s.form->TrayPopupMenu->C1, s.form->ControlTabSheet}, {s.form->TrayPopupMenu->N4, s.form->ProgramTabSheet},
        {s.form->TrayPopupMenu->N8, s.form->LogTabSheet},     {s.form->TrayPopupMenu->S1, s.form->SetupTabSheet},
    };
    for (const auto& command : commands) {
        // Hidden again before each command, otherwise the visibility check would pass on the
        // result of the previous one.
        s.form->hide();
        command.item->trigger();
        QVERIFY(s.form->isVisible());
        QCOMPARE(s.form->PageControl->currentWidget(), command.page);
    }
    // N8 did not reload the log page on its own: only the restore's refresh did.
    // S1 makes the lock box match the flag, whatever it showed.
    s.form->SetupTabSheet->OpenPassCheckBox->blockSignals(true);
    // With signals blocked, unchecking the box is not passed on: LockFlag stays true while the box
    // shows off. S1 then has a real mismatch to repair.
    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(false);
    s.form->SetupTabSheet->OpenPassCheckBox->blockSignals(false);
    s.form->TrayPopupMenu->S1->trigger();
    QVERIFY(s.form->SetupTabSheet->OpenPassCheckBox->isChecked());
}

// Restores by three routes: the window's own menu, a page command and the tray's process command.
// With the lock off each acts at once, so the count must grow by exactly three.
void TrayTest::everyRestoreAddsOneRefreshLine() {
    Setup s;
    const int before = s.refreshLines();
    s.form->Menu.P1->trigger();
    s.form->TrayPopupMenu->C1->trigger();
    s.form->TrayPopupMenu->N5->trigger();
    QCOMPARE(s.refreshLines(), before + 3);
}

// Top=1 is loaded at start, but the window flag is set at the first restore.
void TrayTest::stayOnTopIsAppliedAtTheFirstRestore() {
    Setup s(QStringLiteral("[StayAtTop]\r\nTop=1\r\n"));
    QVERIFY(!(s.form->windowFlags() & Qt::WindowStaysOnTopHint)); // only read at start
    const QPoint before = s.form->pos();
    s.form->N5Click();
    QVERIFY(s.form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(s.form->SetupTabSheet->StayAtTopCheckBox->isChecked());
    // Qt hides and may re-create a window whose flags change, which can move it, so the position
    // and size are checked after the flag.
    QCOMPARE(s.form->pos(), before);
    QCOMPARE(s.form->size(), s.form->minimumSize());
}

void TrayTest::trayMenuHasItsItemsInOrder() {
    Setup s;
    QStringList names;
    for (QAction* item : s.form->TrayPopupMenu->actions())
        names << item->objectName();
    // The order is compared by object name, which stays the same when captions are reworded.
    QCOMPARE(names, (QStringList{"N10", "N5", "C1", "N4", "N8", "S1", "N6", "A2", "N7", "X1"}));
    QCOMPARE(s.form->TrayPopupMenu->defaultAction(), s.form->TrayPopupMenu->N5);
    QCOMPARE(s.form->TrayPopupMenu->N4->text(), QStringLiteral("程序(&G)"));
    QCOMPARE(s.form->TrayIcon->toolTip(), QStringLiteral("tarvonel"));

    // The drawn separators sit inside their own items, whose places the fixed heights decide.
    s.form->TrayPopupMenu->popup(QPoint(0, 0));
    // A menu lays out its items when it is shown, so the geometry is asked for after popup. These
    // points also tie the drawn lines below to the items N6 and N7.
    QVERIFY(s.form->TrayPopupMenu->actionGeometry(s.form->TrayPopupMenu->N6).contains(40, 105));
    QVERIFY(s.form->TrayPopupMenu->actionGeometry(s.form->TrayPopupMenu->N7).contains(40, 141));
    const QImage drawn = s.form->TrayPopupMenu->grab().toImage();
    // The picture is saved just when the environment variable names a folder; the pixel checks do
    // not depend on it.
    if (const QString pictures = qEnvironmentVariable("TARVONEL_SCREENSHOT_DIR"); !pictures.isEmpty())
        drawn.save(pictures + "/TrayPopupMenu.png");
    // The separator in N6 is a grey line at y 105 with a white one beneath it at 106; the one in
    // N7 has its grey line at 140. Image pixels match menu coordinates at a device pixel ratio of
    // 1.
    QCOMPARE(drawn.pixelColor(60, 105), QColor(128, 128, 128));
    QCOMPARE(drawn.pixelColor(60, 106), QColor(Qt::white));
    QCOMPARE(drawn.pixelColor(60, 140), QColor(128, 128, 128));
    s.form->TrayPopupMenu->hide();
}

// The desktop's menu holds the tray menu's items in the same order without N10, nine in all. An
// item must be either a separator or have text, never both or neither: a separator gives true
// against false, a command false against true.
void TrayTest::desktopMenuHasTheCommandsWithPlainSeparators() {
    Setup s;
    QStringList names;
    for (QAction* item : s.form->DesktopMenu->actions()) {
        names << item->objectName();
        // A desktop shows an item without text as an empty line that can be chosen.
        QVERIFY2(item->isSeparator() != !item->text().isEmpty(), qPrintable(item->objectName()));
    }
    QCOMPARE(names, (QStringList{"N5", "C1", "N4", "N8", "S1", "N6", "A2", "N7", "X1"}));
    for (QAction* item : s.form->DesktopMenu->actions()) {
        if (item->isSeparator())
            continue;
        // Looked up by object name, so the two menus must share names for their commands as well
        // as captions.
        const QAction* drawn = s.form->TrayPopupMenu->findChild<QAction*>(item->objectName());
        QVERIFY(drawn);
        QCOMPARE(item->text(), drawn->text());
    }
}

// Walks the menu through its states: locked, unlocked by password, locked again by minimising, and
// lock switched off. The item count goes from one to nine, back to one, and to nine again.
void TrayTest::desktopMenuOffersNoCommandWhileLocked() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=%1\r\n").arg(storedFormOf("门")));
    // "进程(&P)" alone, which asks: an empty menu would swallow the next click on some panels.
    const auto offersOnlyTheProcessCommand = [&s] {
        const QList<QAction*> items = s.form->DesktopMenu->actions();
        // The size is tested first, so items[0] is never read from an empty list.
        return items.size() == 1 && items[0]->objectName() == QLatin1String("N5");
    };
    QVERIFY(offersOnlyTheProcessCommand());
    // A desktop that kept the earlier menu may still send its "监控(&C)": it only asks.
    auto* staleMonitorCommand = s.form->DesktopMenu->findChild<QAction*>("C1");
    // The action is still a child of the menu though no longer in its list, so it can be triggered
    // as a desktop with an outdated copy would do.
    QVERIFY(staleMonitorCommand);
    // promptAnswered is also true when no prompt ever opened, so this flag is needed to prove that
    // one did.
    bool asked = false;
    whenPromptOpens([&asked](TCheckPassForm* prompt) {
        asked = true;
        prompt->CancelButton->click();
    });
    staleMonitorCommand->trigger();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(asked);
    QVERIFY(!s.form->isVisible());

    // A new callback is armed because each one serves a single prompt.
    whenPromptOpens([](TCheckPassForm* prompt) { typeAndConfirm(prompt, QStringLiteral("门")); });
    s.form->DesktopMenu->actions()[0]->trigger();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.form->DesktopMenu->actions().size(), 9);
    s.form->procminize(); // the lock holds again at once
    QVERIFY(offersOnlyTheProcessCommand());

    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(false);
    QCOMPARE(s.form->DesktopMenu->actions().size(), 9);
    s.form->hide();
    staleMonitorCommand->trigger(); // unlocked: the command itself
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.form->PageControl->currentWidget(), s.form->ControlTabSheet);
}

// While the prompt is open, the command and the tray's double click are repeated from inside the
// callback. They must lead back to the same prompt, so that one password gives one restore.
void TrayTest::anotherActivationBringsTheOpenPromptForward() {
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=%1\r\n").arg(storedFormOf("门")));
    // Starts at -1 so that a callback that never ran cannot be mistaken for a count.
    int prompts = -1;
    bool same = false;
    whenPromptOpens([&](TCheckPassForm* prompt) {
        s.form->N5Click();
        s.form->TrayIconActivated(QSystemTrayIcon::DoubleClick);
        prompts = 0;
        // Counts visible prompts among all top-level windows, which would reveal a second one that
        // openPrompt does not report.
        for (QWidget* window : QApplication::topLevelWidgets())
            prompts += qobject_cast<TCheckPassForm*>(window) && window->isVisible() ? 1 : 0;
        // Compared before confirming, since openPrompt returns null once the prompt is answered.
        same = s.form->openPrompt() == prompt;
        typeAndConfirm(prompt, QStringLiteral("门"));
    });
    s.form->N5Click();
    QVERIFY(promptAnswered(*s.form));
    QCOMPARE(prompts, 1);
    QVERIFY(same);
    QVERIFY(s.form->isVisible());
    QVERIFY(!s.form->openPrompt());
    QCOMPARE(s.refreshLines(), 1); // one restore
}

// With the lock off there is nothing to ask, so the window is up, with its pages, as soon as
// startWithoutTray returns.
void TrayTest::startWithoutTrayShowsTheWindowWhenUnlocked() {
    Setup s;
    s.form->startWithoutTray();
    QVERIFY(s.form->isVisible());
    QVERIFY(!s.form->isMinimized());
    QVERIFY(s.form->PageControl->isVisible());
    QVERIFY(!s.form->openPrompt());
}

// Three rounds on a desktop without a tray: a locked start that is cancelled, a restore with the
// right password, and a restore after minimising that is cancelled. The window stays minimised
// with its pages hidden until the password is right.
void TrayTest::lockedStartWithoutTrayAsksFirstAndAtEveryRestore() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("a notification area is there: the window hides in it");
    Setup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=%1\r\n").arg(storedFormOf("门")));
    QWidget* pages = s.form->PageControl;
    bool hiddenWhileAsking = false;
    int prompts = 0;
    whenPromptOpens([&](TCheckPassForm* prompt) {
        ++prompts;
        // Recorded inside the callback, since this state holds while the prompt is up and cannot
        // be seen from outside afterwards.
        hiddenWhileAsking = s.form->isMinimized() && !pages->isVisible() && !s.form->menuBar()->isVisible();
        prompt->CancelButton->click();
    });
    s.form->startWithoutTray();
    QVERIFY(!pages->isVisible()); // nothing of the window before the password
    // The prompt comes later from the event loop, so the count is waited for and not read once.
    QTRY_COMPARE(prompts, 1);
    QVERIFY(hiddenWhileAsking);
    QTRY_VERIFY(!s.form->openPrompt());
    QVERIFY(s.form->isMinimized());
    QVERIFY(!pages->isVisible());
    // A cancelled start must not count as a restore.
    QCOMPARE(s.refreshLines(), 0);

    // The user restores it from the task bar: the prompt again, the window minimised meanwhile.
    hiddenWhileAsking = false;
    whenPromptOpens([&](TCheckPassForm* prompt) {
        ++prompts;
        hiddenWhileAsking = s.form->isMinimized() && !pages->isVisible();
        typeAndConfirm(prompt, QStringLiteral("门"));
    });
    // Clearing the window state stands in for a click in the task bar, so the form has to notice
    // the change itself.
    s.form->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(prompts, 2);
    QVERIFY(hiddenWhileAsking);
    QTRY_VERIFY(!s.form->isMinimized());
    QVERIFY(pages->isVisible());
    QVERIFY(s.form->menuBar()->isVisible());
    QCOMPARE(s.form->PageControl->currentWidget(), s.form->ProcTabSheet);
    // One line over both rounds: the successful restore wrote it, the cancelled start did not.
    QCOMPARE(s.refreshLines(), 1);

    // Minimised again, it locks again: the next restore asks too.
    whenPromptOpens([&](TCheckPassForm* prompt) {
        ++prompts;
        prompt->CancelButton->click();
    });
    s.form->setWindowState(Qt::WindowMinimized);
    // Locking follows the minimising through the event loop. Both waits come before the next
    // restore, which would otherwise find the window still unlocked and raise no prompt.
    QTRY_VERIFY(!s.state().UnlockedFlag);
    QTRY_VERIFY(!pages->isVisible());
    s.form->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(prompts, 3);
    // The cancelled prompt leaves the window minimised, as in the first round.
    QTRY_VERIFY(s.form->isMinimized());
    QVERIFY(!pages->isVisible());
}

// Uses a prompt on a bare ProgramState that is never shown, so the animation has to run from
// construction on. Frames count from 0 to 8: the display goes 6, 7, 8 and then back to 0.
void TrayTest::promptAnimatesFromFrameSix() {
    ProgramState state;
    TCheckPassForm prompt(state);
    QCOMPARE(prompt.currentFrame(), 6);
    QCOMPARE(prompt.AnimatedImage->pixmap().size(), QSize(32, 32));
    QTRY_COMPARE_WITH_TIMEOUT(prompt.currentFrame(), 7, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(prompt.currentFrame(), 0, 2000); // nine frames, then round again
}

// Both triggers return with their box open, which a modal loop would prevent, and the second
// command adds a box instead of reusing the first.
void TrayTest::aboutBoxesDoNotBlockAndMultiply() {
    Setup s;
    s.form->Menu.A5->trigger();
    s.form->TrayPopupMenu->A2->trigger();
    const QList<TAbout*> boxes = s.form->findChildren<TAbout*>();
    QCOMPARE(boxes.size(), 2);
    for (TAbout* box : boxes) {
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QCOMPARE(box->windowTitle(), QStringLiteral("关于 Tarvonel"));
        QCOMPARE(box->Label1->text().count('\n'), 3); // four lines
    }
    boxes[0]->Button1->click();
    QVERIFY(!boxes[0]->isVisible());
    // The boxes are children of the form, so a hidden one is still found here.
    QCOMPARE(s.form->findChildren<TAbout*>().size(), 2); // closed is hidden, not destroyed
}

// The test's program folder holds no help file, so the command must report that in a box. The
// answer is queued first, because the box has to be closed before trigger can return.
void TrayTest::missingHelpFileIsReported() {
    Setup s;
    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Ok);
    s.form->Menu.N13->trigger();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("帮助文件ProcHelp.chm没找到！"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
}
