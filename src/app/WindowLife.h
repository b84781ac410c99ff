#pragma once

#include <vector>

namespace tarvonel {

// Where the main window is, as the program meant it to be. Window-system reports are read
// against this, never on their own: a hidden window that a window manager reports as "no longer
// minimised" is still in the tray.
enum class WindowPlace {
    Shown,                // visible; the tray icon removed
    InTray,               // hidden by the program; the tray icon shown
    HiddenByDesktop,      // unmapped by the desktop (show desktop) without a minimise; the icon shown
    MinimisedWithoutTray, // no notification area: minimised, its contents covered while locked
    Closed,
};

struct WindowLifeState {
    WindowPlace place = WindowPlace::InTray;
    bool lock = false;          // LockFlag
    bool unlocked = true;       // UnlockedFlag: the window may come back without the password
    bool asking = false;        // the password prompt is open
    bool modalOpen = false;     // a modal window of the main window is open (the prompt aside)
    bool trayAvailable = true;  // a notification area is there to hide into
};

enum class WindowEvent {
    TrayDoubleClick,  // an XEmbed icon's double click
    TrayActivate,     // a StatusNotifier item's activation (its only click)
    TrayContextMenu,  // a right click on an XEmbed icon
    ProcessCommand,   // "进程(&P)" of either menu
    PageCommand,      // the other page commands of either menu (no password)
    MainMinimised,    // the user minimised the main window
    ModalMinimised,   // the user minimised the open modal window
    DesktopHid,       // the desktop unmapped the shown window without a minimise
    DesktopShowed,    // and mapped it again
    DesktopRestored,  // the desktop (its task bar) restored the minimised window
    LockChanged,      // the lock was turned on or off (state.lock holds the new value)
    PromptAccepted,   // the right password
    PromptRefused,    // Cancel, Escape or the close box
    StartedWithoutTray, // the program started where no notification area is
    Close,
};

// What the keeper does to the windows for a transition, in this order.
enum class WindowAction {
    HideToTray,        // hide the main window, show the tray icon
    MinimiseCovered,   // minimise without a tray; cover the contents while locked
    ShowTrayIcon,      // the desktop hid the window: the icon comes up, the window is left as it is
    RemoveTrayIcon,
    Restore,           // show, un-minimise, raise and refresh the main window (one refresh line)
    SelectPage,        // select the page the command names
    RaiseMain,         // bring the shown window forward, without a refresh
    RaiseModal,        // un-minimise and raise the open modal window, in front of the main window
    OpenPrompt,        // open the password prompt, owned by the main window, without waiting for it
    RaisePrompt,       // un-minimise and raise the open prompt
    PopupTrayMenu,
    CloseProgram,
};

struct WindowTransition {
    WindowLifeState next;
    std::vector<WindowAction> actions;
};

// What a person sees in a state.
struct WindowView {
    bool mainVisible = false;    // mapped, not minimised
    bool mainMinimised = false;
    bool contentsCovered = false;
    bool trayIcon = false;
    bool prompt = false;
    bool modalInFront = false;
    bool trayMenuOpens = false;  // a right click on the icon opens the menu
};

// The one place where the window's life changes.
WindowTransition nextWindowState(const WindowLifeState& state, WindowEvent event);
WindowView viewOf(const WindowLifeState& state);

} // namespace tarvonel
