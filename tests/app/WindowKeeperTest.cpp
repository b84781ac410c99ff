#include "app/WindowKeeperTest.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>
#include <QCheckBox>

#include "app/Password.h"
#include "app/SetupPage.h"
#include "app/TrayFixture.h"
#include "app/TrayMenu.h"
#include "app/WindowKeeper.h"
#include "processes/ProcessPage.h"
#include "support/MessageBoxAnswerer.h"
#include "widgets/MessageBox.h"

using namespace tarvonel;

namespace {

// The offscreen platform has no notification area; these tests need the one a desktop has.
struct TraySetup : Setup {
    explicit TraySetup(const QString& settings = {}) : Setup(settings) {
        form->Keeper->setTrayAvailability([] { return true; });
    }
    bool inTray() const { return !form->isVisible() && form->TrayIcon->isVisible(); }
};

// A question box of the window, as a page asks one, left open.
QMessageBox* openQuestion(QWidget* owner) {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("注意"), QStringLiteral("你真的想终止【x】吗?"),
                                QMessageBox::Yes | QMessageBox::No, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

bool cameBack(QWidget* window) { return window->isVisible() && !window->isMinimized(); }

} // namespace

void WindowKeeperTest::aMinimisedQuestionComesBackWithTheWindow() {
    TraySetup s;
    s.form->N5Click();
    QVERIFY(s.form->isVisible());
    QPointer<QMessageBox> box = openQuestion(s.form.get());
    QCOMPARE(box->windowModality(), Qt::WindowModal); // the tray icon is not blocked

    box->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(s.inTray());
    s.form->TrayIconActivated(QSystemTrayIcon::DoubleClick);
    QVERIFY(cameBack(s.form.get()));
    QVERIFY(cameBack(box));
    QCOMPARE(QApplication::activeModalWidget(), box.data()); // in front, waiting for its answer
    box->reject();
}

void WindowKeeperTest::minimisingTheWindowUnderAQuestionKeepsTheTrayAlive() {
    TraySetup s;
    s.form->N5Click();
    QPointer<QMessageBox> box = openQuestion(s.form.get());
    s.form->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(s.inTray());
    // A right click brings the window and its question back rather than a menu behind them.
    s.form->TrayIconActivated(QSystemTrayIcon::Context);
    QVERIFY(cameBack(s.form.get()));
    QVERIFY(cameBack(box));
    QVERIFY(!s.form->TrayPopupMenu->isVisible());

    // So does a command of a menu a StatusNotifier desktop shows: 退出 does not close under it.
    s.form->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(s.inTray());
    QVERIFY(!s.form->Keeper->commandMayRun());
    box->reject();
    QTRY_VERIFY(!box);
    QVERIFY(s.form->Keeper->commandMayRun());
}

// The question a page asks waits in its own loop; minimised there, it still comes back.
void WindowKeeperTest::theRealEndQuestionComesBackFromTheTray() {
    TraySetup s;
    s.form->N5Click();
    s.form->ProcTabSheet->ProcListView->setCurrentIndex(s.form->ProcTabSheet->ProcListView->model()->index(0, 0));
    MessageBoxAnswerer answerer;
    bool hidden = false, back = false;
    answerer.answerNextBox(QMessageBox::No, [&] {
        QWidget* box = QApplication::activeModalWidget();
        box->setWindowState(Qt::WindowMinimized);
        hidden = QTest::qWaitFor([&] { return s.inTray(); }, 20000);
        s.form->TrayIconActivated(QSystemTrayIcon::DoubleClick);
        back = cameBack(s.form.get()) && cameBack(box) && QApplication::activeModalWidget() == box;
    });
    s.form->KillButtonClick();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QVERIFY(answerer.boxes()[0].text.startsWith(QStringLiteral("你真的想终止【")));
    QVERIFY(hidden);
    QVERIFY(back);
}

void WindowKeeperTest::thePromptBelongsToTheMainWindowAndOpensWithoutWaiting() {
    TraySetup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=%1\r\n[StayAtTop]\r\nTop=1\r\n").arg(storedFormOf("门")));
    whenPromptOpens([](TCheckPassForm* prompt) { typeAndConfirm(prompt, QStringLiteral("门")); });
    s.form->N5Click();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(s.form->windowFlags() & Qt::WindowStaysOnTopHint);

    // Locked again while shown, the main menu's 进程(&P) asks in front of the top-most window.
    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(false);
    s.form->SetupTabSheet->OpenPassCheckBox->setChecked(true);
    s.form->Menu.P1->trigger();
    TCheckPassForm* prompt = s.form->openPrompt();
    QVERIFY(prompt); // the command returned with the prompt open: no loop of its own
    QCOMPARE(prompt->parentWidget(), s.form.get());
    QCOMPARE(prompt->windowModality(), Qt::WindowModal);
    QVERIFY(prompt->isVisible());

    // Its wrong-password box belongs to the prompt, so it stands in front of it.
    MessageBoxAnswerer answerer;
    QWidget* boxOwner = nullptr;
    answerer.answerNextBox(QMessageBox::Ok, [&] { boxOwner = QApplication::activeModalWidget()->parentWidget(); });
    typeAndConfirm(prompt, QStringLiteral("错"));
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(boxOwner, prompt);
    prompt->CancelButton->click();
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(s.form->isVisible()); // a cancel leaves the shown window as it was
}

void WindowKeeperTest::aMinimisedPromptComesBackOnEveryRestore() {
    TraySetup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=%1\r\n").arg(storedFormOf("门")));
    s.form->TrayIconActivated(QSystemTrayIcon::DoubleClick);
    QPointer<TCheckPassForm> prompt = s.form->openPrompt();
    QVERIFY(prompt);
    for (int reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context}) {
        prompt->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        s.form->TrayIconActivated(reason);
        QVERIFY(cameBack(prompt));
        QCOMPARE(s.form->openPrompt(), prompt.data()); // the same prompt, never a second one
    }
    s.form->N5Click();
    QVERIFY(cameBack(prompt));
    typeAndConfirm(prompt, QStringLiteral("门"));
    QVERIFY(promptAnswered(*s.form));
    QVERIFY(cameBack(s.form.get()));
}

// Some window managers report a hidden window as withdrawn, which Qt passes on as a change from
// minimised: read as a restore, it reopened the prompt at once, for ever.
void WindowKeeperTest::reportsAboutAHiddenWindowOpenNoPrompt() {
    TraySetup s(QStringLiteral("[Safe]\r\nSet=1\r\nPassword=\r\n"));
    whenPromptOpens([](TCheckPassForm* prompt) { typeAndConfirm(prompt, QString()); });
    s.form->N5Click();
    QVERIFY(promptAnswered(*s.form));
    for (int round = 0; round < 3; ++round) {
        s.form->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(s.inTray());
        s.form->setWindowState(Qt::WindowNoState); // the window manager's report, on the hidden window
        s.form->setWindowState(Qt::WindowMinimized);
        s.form->setWindowState(Qt::WindowNoState);
        // The keeper acts on such reports from the event loop: let it run them all.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!s.form->openPrompt());
        QVERIFY(s.inTray());
        QVERIFY(!s.state().UnlockedFlag);
        // The user's own double click still asks.
        whenPromptOpens([](TCheckPassForm* prompt) { typeAndConfirm(prompt, QString()); });
        s.form->TrayIconActivated(QSystemTrayIcon::DoubleClick);
        QVERIFY(promptAnswered(*s.form));
        QVERIFY(cameBack(s.form.get()));
    }
}
