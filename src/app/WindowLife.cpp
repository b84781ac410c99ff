#include "app/WindowLife.h"

namespace tarvonel {

namespace {

using enum WindowAction;

// Minimising enters a hidden state with the lock as now set.
WindowTransition goHidden(WindowLifeState s) {
    s.unlocked = !s.lock;
    if (s.trayAvailable) {
        s.place = WindowPlace::InTray;
        return {s, {HideToTray}};
    }
    s.place = WindowPlace::MinimisedWithoutTray;
    return {s, {MinimiseCovered}};
}

// Whatever was open comes back with the window, the modal window in front.
WindowTransition restore(WindowLifeState s, bool selectPage) {
    s.place = WindowPlace::Shown;
    WindowTransition t{s, {Restore}};
    if (selectPage && !s.modalOpen)
        t.actions.push_back(SelectPage);
    if (s.modalOpen)
        t.actions.push_back(RaiseModal);
    return t;
}

WindowTransition ask(WindowLifeState s) {
    s.asking = true;
    return {s, {OpenPrompt}};
}

// "进程(&P)", or the tray icon's double click: the password first while the lock holds.
WindowTransition processCommand(const WindowLifeState& s, bool fromTray) {
    if (s.asking)
        return {s, {RaisePrompt}};
    if (s.place == WindowPlace::Shown) {
        if (s.modalOpen)
            return {s, {RaiseMain, RaiseModal}};
        if (fromTray) // a StatusNotifier icon kept for a double click: the window is already there
            return {s, {RaiseMain}};
    }
    return s.unlocked ? restore(s, true) : ask(s);
}

} // namespace

WindowTransition nextWindowState(const WindowLifeState& state, WindowEvent event) {
    WindowLifeState s = state;
    if (s.place == WindowPlace::Closed)
        return {s, {}};
    switch (event) {
    case WindowEvent::TrayDoubleClick:
    case WindowEvent::TrayActivate: return processCommand(s, true);
    case WindowEvent::ProcessCommand: return processCommand(s, false);
    case WindowEvent::PageCommand:
        if (s.asking)
            return {s, {RaisePrompt}};
        if (s.place == WindowPlace::Shown && s.modalOpen)
            return {s, {RaiseMain, RaiseModal}};
        // They do not ask: while the lock holds they cannot be reached (the tray menu does not
        // open, and a desktop's kept menu sends "进程(&P)" instead).
        return restore(s, true);
    case WindowEvent::TrayContextMenu:
        if (s.asking)
            return {s, {RaisePrompt}};
        if (s.modalOpen) // the open window must be answered first: it comes forward instead of the menu
            return processCommand(s, true);
        if (s.unlocked)
            return {s, {PopupTrayMenu}};
        return {s, {}};
    case WindowEvent::MainMinimised:
    case WindowEvent::ModalMinimised:
        // Only a shown window can be minimised by the user; anything else is our own hide read back.
        return s.place == WindowPlace::Shown ? goHidden(s) : WindowTransition{s, {}};
    case WindowEvent::DesktopHid:
        if (s.place != WindowPlace::Shown)
            return {s, {}};
        if (s.lock) // the lock must hold whichever way the window went: into the tray, as a minimise
            return goHidden(s);
        s.place = WindowPlace::HiddenByDesktop;
        s.unlocked = true;
        return {s, {ShowTrayIcon}};
    case WindowEvent::DesktopShowed:
        if (s.place != WindowPlace::HiddenByDesktop)
            return {s, {}};
        s.place = WindowPlace::Shown;
        return {s, {RemoveTrayIcon}};
    case WindowEvent::DesktopRestored:
        if (s.place != WindowPlace::MinimisedWithoutTray)
            return {s, {}};
        if (s.asking)
            return {s, {MinimiseCovered, RaisePrompt}};
        if (s.unlocked) {
            s.place = WindowPlace::Shown;
            return {s, {}};
        }
        s.asking = true;
        return {s, {MinimiseCovered, OpenPrompt}};
    case WindowEvent::LockChanged: s.unlocked = !s.lock; return {s, {}};
    case WindowEvent::PromptAccepted:
        if (!s.asking)
            return {s, {}};
        s.asking = false;
        s.unlocked = true;
        return restore(s, true);
    case WindowEvent::PromptRefused:
        if (!s.asking)
            return {s, {}};
        s.asking = false;
        s.unlocked = false;
        return {s, {}};
    case WindowEvent::StartedWithoutTray:
        if (s.place != WindowPlace::InTray || s.asking)
            return {s, {}};
        s.trayAvailable = false;
        if (s.unlocked) // as any restore: the process list filled, stay-on-top applied
            return restore(s, false);
        s.place = WindowPlace::MinimisedWithoutTray;
        s.asking = true;
        return {s, {MinimiseCovered, OpenPrompt}};
    case WindowEvent::Close:
        s.place = WindowPlace::Closed;
        s.asking = false;
        return {s, {CloseProgram}};
    }
    return {s, {}};
}

WindowView viewOf(const WindowLifeState& s) {
    WindowView view;
    switch (s.place) {
    case WindowPlace::Shown:
        view.mainVisible = true;
        view.modalInFront = s.modalOpen && !s.asking;
        break;
    case WindowPlace::InTray:
    case WindowPlace::HiddenByDesktop:
        view.trayIcon = true;
        view.trayMenuOpens = s.unlocked && !s.modalOpen && !s.asking;
        break;
    case WindowPlace::MinimisedWithoutTray:
        view.mainMinimised = true;
        view.contentsCovered = !s.unlocked;
        break;
    case WindowPlace::Closed: return view;
    }
    view.prompt = s.asking;
    return view;
}

} // namespace tarvonel
