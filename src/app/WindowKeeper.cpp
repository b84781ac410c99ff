#include "app/WindowKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "app/ProgramState.h"
#include "app/TCheckPassForm.h"
#include "widgets/ErrorGuard.h"

namespace tarvonel {

using namespace widgets;

namespace {

// An unmap that is a minimise is followed by the minimise's report; one that is not stays alone.
constexpr int unexposedPause = 250; // ms
// How long after a restore the modal window takes the keys back from the main window.
constexpr qint64 modalFocusPeriod = 3000; // ms

bool minimisedNow(const QWidget& window) { return window.windowState() & Qt::WindowMinimized; }

} // namespace

WindowKeeper::WindowKeeper(QMainWindow& window, QSystemTrayIcon& tray, ProgramState& state,
                           bool trayIsStatusNotifier, Host host)
    : QObject(&window), window_(window), tray_(tray), state_(state), trayIsStatusNotifier_(trayIsStatusNotifier),
      host_(std::move(host)) {
    life_.place = WindowPlace::InTray; // hidden at start, the icon active
    unexposed_ = new QTimer(this);
    unexposed_->setSingleShot(true);
    unexposed_->setInterval(unexposedPause);
    connectGuarded(unexposed_, &QTimer::timeout, this, [this] {
        const QWindow* shown = window_.windowHandle();
        if (shown && !shown->isExposed() && window_.isVisible() && !minimisedNow(window_))
            handle(WindowEvent::DesktopHid);
    });
    iconLeaving_ = new QTimer(this);
    iconLeaving_->setSingleShot(true);
    connectGuarded(iconLeaving_, &QTimer::timeout, this, [this] {
        if (life_.place == WindowPlace::Shown)
            tray_.hide();
    });
    window_.installEventFilter(this);
    qApp->installEventFilter(this); // the modal windows' minimise
}

WindowKeeper::~WindowKeeper() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void WindowKeeper::processCommand() {
    commandPage_ = host_.selectProcessPage;
    handle(WindowEvent::ProcessCommand);
}

void WindowKeeper::pageCommand(std::function<void()> selectPage) {
    commandPage_ = std::move(selectPage);
    handle(WindowEvent::PageCommand);
}

void WindowKeeper::trayActivated(int reason) {
    commandPage_ = host_.selectProcessPage;
    switch (reason) {
    case QSystemTrayIcon::DoubleClick: handle(WindowEvent::TrayDoubleClick); break;
    case QSystemTrayIcon::Trigger:
        // A StatusNotifier host never reports a double click: its activation stands for one.
        if (trayIsStatusNotifier_)
            handle(WindowEvent::TrayActivate);
        break;
    case QSystemTrayIcon::Context:
        if (!trayIsStatusNotifier_)
            handle(WindowEvent::TrayContextMenu);
        break;
    default: break;
    }
}

void WindowKeeper::startedWithoutTray() {
    commandPage_ = host_.selectProcessPage;
    handle(WindowEvent::StartedWithoutTray);
    // The icon stays registered, so a notification area that comes up later still gets it.
    tray_.show();
}

void WindowKeeper::lockChanged() { handle(WindowEvent::LockChanged); }

void WindowKeeper::minimised() { handle(WindowEvent::MainMinimised); }

void WindowKeeper::closed() {
    handle(WindowEvent::Close);
    if (prompt_)
        prompt_->reject();
}

bool WindowKeeper::commandMayRun() const {
    return state_.TrayMenuOpensOnRightClick && !prompt_ && !openModalWindow();
}

void WindowKeeper::handle(WindowEvent event) {
    life_.lock = state_.LockFlag;
    life_.unlocked = state_.UnlockedFlag;
    life_.asking = prompt_ != nullptr;
    life_.modalOpen = openModalWindow() != nullptr;
    if (life_.place != WindowPlace::MinimisedWithoutTray)
        life_.trayAvailable = trayAvailable_ ? trayAvailable_() : QSystemTrayIcon::isSystemTrayAvailable();
    const WindowTransition transition = nextWindowState(life_, event);
    life_ = transition.next;
    state_.UnlockedFlag = life_.unlocked;
    // The tray menu opens exactly while the window may come back without the password.
    state_.TrayMenuOpensOnRightClick = life_.unlocked;
    if (host_.offerTrayMenu)
        host_.offerTrayMenu();
    for (WindowAction action : transition.actions)
        apply(action);
}

void WindowKeeper::apply(WindowAction action) {
    switch (action) {
    case WindowAction::HideToTray:
        iconLeaving_->stop();
        window_.hide();
        tray_.show();
        break;
    case WindowAction::MinimiseCovered:
        host_.coverContents(!life_.unlocked);
        if (!minimisedNow(window_)) {
            window_.showMinimized();
        }
        tray_.show();
        break;
    case WindowAction::ShowTrayIcon:
        iconLeaving_->stop();
        tray_.show();
        break;
    case WindowAction::RemoveTrayIcon: hideTrayIcon(); break;
    case WindowAction::Restore:
        host_.coverContents(false);
        host_.restoreForm();
        break;
    case WindowAction::SelectPage:
        if (commandPage_)
            commandPage_();
        break;
    case WindowAction::RaiseMain: raise(&window_); break;
    case WindowAction::RaiseModal:
        raiseModal_ = openModalWindow();
        raise(raiseModal_);
        modalKeepsFocus_.start();
        break;
    case WindowAction::OpenPrompt: openThePrompt(); break;
    case WindowAction::RaisePrompt: raise(prompt_); break;
    case WindowAction::PopupTrayMenu: host_.popupTrayMenu(); break;
    case WindowAction::CloseProgram:
        iconLeaving_->stop();
        tray_.hide();
        break;
    }
}

void WindowKeeper::showWindow() {
    // A window the desktop unmapped (show desktop) is still visible to Qt, so show() would not map
    // it again: withdrawn and mapped afresh, it comes back like any window that appears.
    if (window_.isVisible() && window_.windowHandle() && !window_.windowHandle()->isExposed())
        window_.hide();
    window_.show();
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.raise();
    // With a modal window open, that one is to have the keys: activating the blocked main window
    // would leave some window managers' focus with it.
    if (!openModalWindow())
        window_.activateWindow();
    hideTrayIcon();
}

void WindowKeeper::changeWindowFlag(Qt::WindowType flag, bool on) {
    const bool wasVisible = window_.isVisible();
    const QPoint position = window_.pos();
    changingFlags_ = true;
    window_.setWindowFlag(flag, on);
    window_.move(position);
    if (wasVisible)
        window_.show();
    changingFlags_ = false;
}

void WindowKeeper::hideTrayIcon() {
    if (!trayIsStatusNotifier_) {
        tray_.hide();
        return;
    }
    // The desktop activates on the first click: the second of a double click must land on the
    // icon, not on whatever the panel moves under the cursor when the icon goes.
    iconLeaving_->start(QApplication::doubleClickInterval() + 250);
}

void WindowKeeper::raise(QWidget* window) {
    if (!window)
        return;
    if (minimisedNow(*window))
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// The prompt belongs to the main window: a window manager keeps it above it, top-most or not.
// It opens without a loop of its own, so the tray's activation returns at once.
void WindowKeeper::openThePrompt() {
    auto* prompt = new TCheckPassForm(state_, &window_);
    prompt_ = prompt;
    connectGuarded(prompt, &QDialog::finished, this, [this, prompt](int result) {
        const bool accepted = result == QDialog::Accepted && state_.UnlockedFlag;
        handle(accepted ? WindowEvent::PromptAccepted : WindowEvent::PromptRefused);
        prompt_ = nullptr;
        prompt->deleteLater();
        if (host_.offerTrayMenu)
            host_.offerTrayMenu();
    });
    if (const QScreen* screen = window_.screen()) {
        QRect frame(QPoint(), prompt->size());
        frame.moveCenter(screen->availableGeometry().center());
        prompt->move(frame.topLeft());
    }
    prompt->open();
}

// The modal window that must come back with the main window: the one in front, else any.
QWidget* WindowKeeper::openModalWindow() const {
    QWidget* active = QApplication::activeModalWidget();
    if (active && active != prompt_)
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != prompt_ && widget != &window_ && widget->isModal() && widget->isVisible())
            return widget;
    return nullptr;
}

void WindowKeeper::watchExposure() {
    if (watchingExposure_ || !window_.windowHandle())
        return;
    window_.windowHandle()->installEventFilter(this);
    watchingExposure_ = true;
}

void WindowKeeper::exposureChanged() {
    const QWindow* shown = window_.windowHandle();
    if (!shown)
        return;
    if (shown->isExposed()) {
        unexposed_->stop();
        // A window manager that maps the main window after its modal window may stack and focus
        // it above that one: once it is there, the modal window comes forward again.
        if (QWidget* modal = raiseModal_) {
            raiseModal_ = nullptr;
            raise(modal);
        }
        if (life_.place == WindowPlace::HiddenByDesktop)
            handle(WindowEvent::DesktopShowed);
    } else if (life_.place == WindowPlace::Shown && window_.isVisible() && !minimisedNow(window_)) {
        unexposed_->start();
    }
}

void WindowKeeper::later(WindowEvent event) {
    // After the window system's change has finished: acting inside its own report confuses window managers.
    QTimer::singleShot(0, this, [this, event] { runGuarded([this, event] { handle(event); }); });
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == window_.windowHandle()) {
        if (type == QEvent::Expose)
            QTimer::singleShot(0, this, [this] { runGuarded([this] { exposureChanged(); }); });
        return false;
    }
    if (watched == &window_) {
        if (changingFlags_)
            return false; // hidden and shown again in one step: it stays where it is
        if (type == QEvent::Show && !event->spontaneous()) {
            watchExposure();
            if (!minimisedNow(window_))
                life_.place = WindowPlace::Shown; // shown by code: the keeper's own restore, or a test
        } else if (type == QEvent::Hide && !event->spontaneous() && life_.place == WindowPlace::Shown) {
            life_.place = WindowPlace::InTray;
        } else if (type == QEvent::WindowActivate && modalKeepsFocus_.isValid() &&
                   !modalKeepsFocus_.hasExpired(modalFocusPeriod)) {
            // Some window managers focus a window they map, after the modal window was activated:
            // the blocked main window would hold the keys, so the modal window takes them back.
            if (QWidget* modal = openModalWindow())
                QTimer::singleShot(0, modal, [modal] { modal->activateWindow(); });
        } else if (type == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            if (minimisedNow(window_))
                later(WindowEvent::MainMinimised);
            else if (change->oldState() & Qt::WindowMinimized)
                later(WindowEvent::DesktopRestored);
        }
        return false;
    }
    if (type == QEvent::WindowStateChange && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal() && minimisedNow(*widget))
            later(WindowEvent::ModalMinimised);
    }
    return false;
}

} // namespace tarvonel
