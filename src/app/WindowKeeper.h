#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

#include "app/WindowLife.h"

class QMainWindow;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace tarvonel {

struct ProgramState;
class TCheckPassForm;

// Keeps the main window's life: the tray, hiding and restoring, the lock's prompt, and the modal
// windows that must come back with the window. Every change of visibility goes through here, and
// what the window system reports is read against what the program meant (WindowLife), so a
// window manager's report about a window the program hid is never taken for the user's act.
class WindowKeeper : public QObject {
    Q_OBJECT
public:
    // What the keeper needs of the main window to carry out a transition.
    struct Host {
        std::function<void()> restoreForm;            // RestoreForm's work once the window is visible
        std::function<void()> selectProcessPage;      // where "进程(&P)" and the password lead
        std::function<void(bool covered)> coverContents;
        std::function<void()> offerTrayMenu;          // the tray menu follows the unlock
        std::function<void()> popupTrayMenu;
    };

    WindowKeeper(QMainWindow& window, QSystemTrayIcon& tray, ProgramState& state, bool trayIsStatusNotifier,
                 Host host);
    ~WindowKeeper() override;

    // The commands of the menus and the tray. `selectPage` selects the command's page.
    void processCommand();
    void pageCommand(std::function<void()> selectPage);
    void trayActivated(int reason);
    void startedWithoutTray();
    void lockChanged();
    void closed();
    // The user minimised the window (procminize).
    void minimised();
    // A command of a menu a StatusNotifier desktop shows: while the lock holds or a modal window
    // is open it only brings the window (or the prompt) back.
    bool commandMayRun() const;

    // Carry out the visible part of a restore: shown, un-minimised, raised, the icon gone.
    void showWindow();
    // Changes a flag of the main window where it is, shown or not (Qt hides a window to change one).
    void changeWindowFlag(Qt::WindowType flag, bool on);

    TCheckPassForm* openPrompt() const { return prompt_; }
    // Whether a notification area is there to hide into; the platform's answer unless a test,
    // on a platform that has none, asks for one.
    void setTrayAvailability(std::function<bool()> available) { trayAvailable_ = std::move(available); }
    const WindowLifeState& lifeState() const { return life_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handle(WindowEvent event);
    void apply(WindowAction action);
    void later(WindowEvent event);
    void openThePrompt();
    void raise(QWidget* window);
    QWidget* openModalWindow() const;
    void watchExposure();
    void exposureChanged();
    void hideTrayIcon();

    QMainWindow& window_;
    QSystemTrayIcon& tray_;
    ProgramState& state_;
    const bool trayIsStatusNotifier_;
    Host host_;
    WindowLifeState life_;
    std::function<void()> commandPage_;
    std::function<bool()> trayAvailable_;
    QPointer<TCheckPassForm> prompt_;
    QPointer<QWidget> raiseModal_; // brought forward again once the main window is mapped
    QElapsedTimer modalKeepsFocus_; // since the modal window was brought back
    QTimer* unexposed_ = nullptr;    // a short wait: a minimise unmaps too, and says so a moment later
    QTimer* iconLeaving_ = nullptr;  // on StatusNotifier desktops the icon outlasts a double click
    bool watchingExposure_ = false;
    bool changingFlags_ = false;
};

} // namespace tarvonel
