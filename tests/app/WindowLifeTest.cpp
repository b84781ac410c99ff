#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <ostream>
#include <string>

#include "app/WindowLife.h"

using namespace tarvonel;
using enum WindowAction;

namespace {

using Actions = std::vector<WindowAction>;

const WindowEvent allEvents[] = {
    WindowEvent::TrayDoubleClick, WindowEvent::TrayActivate,   WindowEvent::TrayContextMenu,
    WindowEvent::ProcessCommand,  WindowEvent::PageCommand,    WindowEvent::MainMinimised,
    WindowEvent::ModalMinimised,  WindowEvent::DesktopHid,     WindowEvent::DesktopShowed,
    WindowEvent::DesktopRestored, WindowEvent::LockChanged,    WindowEvent::PromptAccepted,
    WindowEvent::PromptRefused,   WindowEvent::StartedWithoutTray, WindowEvent::Close,
};
const WindowPlace allPlaces[] = {WindowPlace::Shown, WindowPlace::InTray, WindowPlace::HiddenByDesktop,
                                 WindowPlace::MinimisedWithoutTray, WindowPlace::Closed};

// Every combination of place and flags that the program can be in: the lock and the unlock agree
// as the program keeps them (unlocked whenever the lock is off), no prompt without the lock, and
// no tray for the place that exists for want of one.
std::vector<WindowLifeState> allStates() {
    std::vector<WindowLifeState> states;
    for (WindowPlace place : allPlaces)
        for (int bits = 0; bits < 32; ++bits) {
            WindowLifeState s;
            s.place = place;
            s.lock = bits & 1;
            s.unlocked = bits & 2;
            s.asking = bits & 4;
            s.modalOpen = bits & 8;
            s.trayAvailable = bits & 16;
            if ((!s.lock && !s.unlocked) || (s.asking && (s.unlocked || !s.lock)))
                continue;
            if ((place == WindowPlace::MinimisedWithoutTray) == s.trayAvailable)
                continue;
            if (place == WindowPlace::HiddenByDesktop && s.lock)
                continue; // a locked window the desktop hides goes into the tray instead
            if (place == WindowPlace::Closed && s.asking)
                continue;
            states.push_back(s);
        }
    return states;
}

std::string describe(const WindowLifeState& s, WindowEvent event) {
    return "place " + std::to_string(int(s.place)) + (s.lock ? " locked" : "") + (s.unlocked ? " unlocked" : "") +
           (s.asking ? " asking" : "") + (s.modalOpen ? " modal" : "") + (s.trayAvailable ? " tray" : " no-tray") +
           ", event " + std::to_string(int(event));
}

bool has(const Actions& actions, WindowAction action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

WindowLifeState state(WindowPlace place, bool lock, bool unlocked, bool asking = false, bool modal = false,
                      bool tray = true) {
    return {place, lock, unlocked, asking, modal, tray};
}

} // namespace

// The cases a user meets, each with the state that follows and what is done to the windows.
struct TransitionCase {
    const char* name;
    WindowLifeState before;
    WindowEvent event;
    WindowPlace place;
    bool unlocked;
    bool asking;
    Actions actions;
};

void PrintTo(const TransitionCase& c, std::ostream* out) { *out << c.name; }

class WindowLifeTransitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(WindowLifeTransitions, leadToTheStateAndActions) {
    const TransitionCase& c = GetParam();
    const WindowTransition t = nextWindowState(c.before, c.event);
    EXPECT_EQ(t.next.place, c.place);
    EXPECT_EQ(t.next.unlocked, c.unlocked);
    EXPECT_EQ(t.next.asking, c.asking);
    EXPECT_EQ(t.actions, c.actions);
}

using P = WindowPlace;
using E = WindowEvent;

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLifeTransitions,
    ::testing::Values(
        TransitionCase{"tray, lock off: double click restores on the process page", state(P::InTray, false, true),
                       E::TrayDoubleClick, P::Shown, true, false, {Restore, SelectPage}},
        TransitionCase{"tray, lock on: double click asks, and nothing else", state(P::InTray, true, false),
                       E::TrayDoubleClick, P::InTray, false, true, {OpenPrompt}},
        TransitionCase{"asking: another activation brings the prompt back", state(P::InTray, true, false, true),
                       E::TrayActivate, P::InTray, false, true, {RaisePrompt}},
        TransitionCase{"asking: the right password restores", state(P::InTray, true, false, true),
                       E::PromptAccepted, P::Shown, true, false, {Restore, SelectPage}},
        TransitionCase{"asking: cancel leaves the window in the tray", state(P::InTray, true, false, true),
                       E::PromptRefused, P::InTray, false, false, {}},
        TransitionCase{"shown: a minimise goes to the tray with the lock as set", state(P::Shown, true, true),
                       E::MainMinimised, P::InTray, false, false, {HideToTray}},
        TransitionCase{"shown with a question open: minimising the question goes to the tray",
                       state(P::Shown, false, true, false, true), E::ModalMinimised, P::InTray, true, false,
                       {HideToTray}},
        TransitionCase{"tray with a question open: the double click brings both back",
                       state(P::InTray, false, true, false, true), E::TrayDoubleClick, P::Shown, true, false,
                       {Restore, RaiseModal}},
        TransitionCase{"tray with a question open: a right click brings both back, not the menu",
                       state(P::InTray, false, true, false, true), E::TrayContextMenu, P::Shown, true, false,
                       {Restore, RaiseModal}},
        TransitionCase{"tray, locked, a question open: the password, then both",
                       state(P::InTray, true, false, true, true), E::PromptAccepted, P::Shown, true, false,
                       {Restore, RaiseModal}},
        TransitionCase{"in the tray, a window manager's 'restored' report is our own hide read back",
                       state(P::InTray, true, false), E::DesktopRestored, P::InTray, false, false, {}},
        TransitionCase{"in the tray, a late minimise report changes nothing", state(P::InTray, true, false),
                       E::MainMinimised, P::InTray, false, false, {}},
        TransitionCase{"shown, lock on, the main menu's 进程(&P) asks in front of the window",
                       state(P::Shown, true, false), E::ProcessCommand, P::Shown, false, true, {OpenPrompt}},
        TransitionCase{"shown, the page commands do not ask", state(P::Shown, true, false), E::PageCommand,
                       P::Shown, false, false, {Restore, SelectPage}},
        TransitionCase{"tray with a question open: a page command brings both back, on the page it was on",
                       state(P::InTray, false, true, false, true), E::PageCommand, P::Shown, true, false,
                       {Restore, RaiseModal}},
        TransitionCase{"shown: show-desktop brings up the icon", state(P::Shown, false, true), E::DesktopHid,
                       P::HiddenByDesktop, true, false, {ShowTrayIcon}},
        TransitionCase{"shown, locked: show-desktop goes to the tray and locks", state(P::Shown, true, true),
                       E::DesktopHid, P::InTray, false, false, {HideToTray}},
        TransitionCase{"hidden by the desktop: the icon restores", state(P::HiddenByDesktop, false, true),
                       E::TrayDoubleClick, P::Shown, true, false, {Restore, SelectPage}},
        TransitionCase{"hidden by the desktop: shown again by it, the icon goes",
                       state(P::HiddenByDesktop, false, true), E::DesktopShowed, P::Shown, true, false,
                       {RemoveTrayIcon}},
        TransitionCase{"no tray, locked: the task bar's restore asks, the window stays minimised",
                       state(P::MinimisedWithoutTray, true, false, false, false, false), E::DesktopRestored,
                       P::MinimisedWithoutTray, false, true, {MinimiseCovered, OpenPrompt}},
        TransitionCase{"no tray: a minimise only minimises, covered while locked",
                       state(P::Shown, true, true, false, false, false), E::MainMinimised,
                       P::MinimisedWithoutTray, false, false, {MinimiseCovered}},
        TransitionCase{"shown on a StatusNotifier desktop: the second click of a double click only raises",
                       state(P::Shown, false, true), E::TrayActivate, P::Shown, true, false, {RaiseMain}},
        TransitionCase{"tray, lock off: a right click opens the menu", state(P::InTray, false, true),
                       E::TrayContextMenu, P::InTray, true, false, {PopupTrayMenu}},
        TransitionCase{"tray, lock on: a right click does nothing", state(P::InTray, true, false),
                       E::TrayContextMenu, P::InTray, false, false, {}},
        TransitionCase{"turning the lock on clears the unlock", state(P::Shown, true, true), E::LockChanged,
                       P::Shown, false, false, {}},
        TransitionCase{"a start without a tray shows the window", state(P::InTray, false, true), E::StartedWithoutTray,
                       P::Shown, true, false, {Restore}},
        TransitionCase{"a locked start without a tray asks, minimised and covered", state(P::InTray, true, false),
                       E::StartedWithoutTray, P::MinimisedWithoutTray, false, true, {MinimiseCovered, OpenPrompt}},
        TransitionCase{"close from anywhere", state(P::InTray, true, false, true), E::Close, P::Closed, false,
                       false, {CloseProgram}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name.substr(0, 60) + "_" + std::to_string(info.index);
    });

// Every state against every event: whatever happens, the user can get the window back.
TEST(WindowLife, noStateLosesTheWindow) {
    for (const WindowLifeState& s : allStates())
        for (WindowEvent event : allEvents) {
            const WindowTransition t = nextWindowState(s, event);
            const WindowView view = viewOf(t.next);
            SCOPED_TRACE(describe(s, event));
            if (t.next.place == WindowPlace::Closed) {
                EXPECT_TRUE(event == WindowEvent::Close || s.place == WindowPlace::Closed);
                continue;
            }
            // Something of the program is reachable: the window, the tray icon, or the task bar.
            EXPECT_TRUE(view.mainVisible || view.trayIcon || view.mainMinimised);
            EXPECT_EQ(view.prompt, t.next.asking);
            // The password guards every way back from a hidden place but the page commands, which
            // no menu offers while locked.
            if (s.place != WindowPlace::Shown && !s.unlocked && event != WindowEvent::PromptAccepted &&
                event != WindowEvent::PageCommand) {
                EXPECT_FALSE(has(t.actions, Restore));
            }
            // An open prompt is never opened twice, only brought forward.
            if (s.asking) {
                EXPECT_FALSE(has(t.actions, OpenPrompt));
            }
        }
}

// The tray is never dead: from every place with an icon, a click on it does something visible.
TEST(WindowLife, everyTrayClickOnAnIconDoesSomething) {
    for (const WindowLifeState& s : allStates()) {
        if (!viewOf(s).trayIcon)
            continue;
        for (WindowEvent event : {WindowEvent::TrayDoubleClick, WindowEvent::TrayActivate}) {
            SCOPED_TRACE(describe(s, event));
            const WindowTransition t = nextWindowState(s, event);
            EXPECT_TRUE(has(t.actions, Restore) || has(t.actions, OpenPrompt) || has(t.actions, RaisePrompt));
            if (s.modalOpen && has(t.actions, Restore)) {
                EXPECT_TRUE(has(t.actions, RaiseModal)); // the open window comes back with the main one
            }
        }
    }
}

// What a window manager reports about a window the program hid is never read as the user's act:
// no report can open the prompt or show the window from the tray (the loop some desktops caused).
TEST(WindowLife, windowManagerReportsInTheTrayChangeNothing) {
    for (const WindowLifeState& s : allStates()) {
        if (s.place != WindowPlace::InTray)
            continue;
        for (WindowEvent event : {WindowEvent::MainMinimised, WindowEvent::ModalMinimised, WindowEvent::DesktopHid,
                                  WindowEvent::DesktopShowed, WindowEvent::DesktopRestored}) {
            SCOPED_TRACE(describe(s, event));
            const WindowTransition t = nextWindowState(s, event);
            EXPECT_TRUE(t.actions.empty());
            EXPECT_EQ(t.next.place, WindowPlace::InTray);
            EXPECT_EQ(t.next.asking, s.asking);
        }
    }
}

// The lock and the tray menu agree at every step: the menu opens exactly while unlocked, and a
// minimise sets the unlock from the lock.
TEST(WindowLife, trayMenuFollowsTheUnlock) {
    for (const WindowLifeState& s : allStates()) {
        for (WindowEvent event : allEvents) {
            SCOPED_TRACE(describe(s, event));
            const WindowTransition t = nextWindowState(s, event);
            const WindowView view = viewOf(t.next);
            if (view.trayMenuOpens) {
                EXPECT_TRUE(t.next.unlocked);
            }
            const bool minimised = event == WindowEvent::MainMinimised || event == WindowEvent::ModalMinimised;
            if (minimised && (has(t.actions, HideToTray) || has(t.actions, MinimiseCovered))) {
                EXPECT_EQ(t.next.unlocked, !s.lock);
            }
        }
    }
}

TEST(WindowLife, viewOfEachPlace) {
    const WindowView shown = viewOf(state(P::Shown, false, true, false, true));
    EXPECT_TRUE(shown.mainVisible && shown.modalInFront && !shown.trayIcon);
    const WindowView tray = viewOf(state(P::InTray, true, false, true));
    EXPECT_TRUE(!tray.mainVisible && tray.trayIcon && tray.prompt && !tray.trayMenuOpens);
    const WindowView noTray = viewOf(state(P::MinimisedWithoutTray, true, false, false, false, false));
    EXPECT_TRUE(noTray.mainMinimised && noTray.contentsCovered);
    const WindowView closed = viewOf(state(P::Closed, false, true));
    EXPECT_FALSE(closed.mainVisible || closed.trayIcon || closed.mainMinimised);
}

// The whole table for the states a user meets, every event against each: the next state, what
// is visible, and what is done. It is kept in a file beside this test, read as the behaviour's
// description: a change of behaviour shows as a change of that file (TARVONEL_WRITE_TABLE=1 writes it).
namespace {

struct NamedState {
    const char* name;
    WindowLifeState state;
};

const NamedState userStates[] = {
    {"shown", state(P::Shown, false, true)},
    {"shown, lock on and unlocked", state(P::Shown, true, true)},
    {"shown, lock turned on", state(P::Shown, true, false)},
    {"shown, asking", state(P::Shown, true, false, true)},
    {"shown, a question open", state(P::Shown, false, true, false, true)},
    {"in the tray", state(P::InTray, false, true)},
    {"in the tray, locked", state(P::InTray, true, false)},
    {"in the tray, asking", state(P::InTray, true, false, true)},
    {"in the tray, a question open", state(P::InTray, false, true, false, true)},
    {"in the tray, locked, a question open", state(P::InTray, true, false, false, true)},
    {"hidden by the desktop", state(P::HiddenByDesktop, false, true)},
    {"no tray, minimised", state(P::MinimisedWithoutTray, false, true, false, false, false)},
    {"no tray, locked", state(P::MinimisedWithoutTray, true, false, false, false, false)},
    {"no tray, asking", state(P::MinimisedWithoutTray, true, false, true, false, false)},
};

const char* const eventNames[] = {
    "tray double click", "tray activation", "tray right click", "进程(&P)", "page command",
    "main window minimised", "modal window minimised", "desktop hid it", "desktop showed it",
    "task bar restored it", "lock changed", "right password", "prompt cancelled", "started without a tray",
    "close",
};
const char* const placeNames[] = {"shown", "in the tray", "hidden by the desktop", "no tray, minimised", "closed"};
const char* const actionNames[] = {
    "hide to tray", "minimise covered", "show icon", "remove icon", "restore", "select page", "raise window",
    "raise modal", "open prompt", "raise prompt", "tray menu", "close",
};

std::string describeView(const WindowView& v) {
    std::string text;
    const auto add = [&text](bool on, const char* what) {
        if (on)
            text += std::string(text.empty() ? "" : ", ") + what;
    };
    add(v.mainVisible, "window");
    add(v.mainMinimised, "minimised");
    add(v.contentsCovered, "covered");
    add(v.trayIcon, "icon");
    add(v.trayMenuOpens, "menu opens");
    add(v.prompt, "prompt");
    add(v.modalInFront, "modal in front");
    return text.empty() ? "nothing" : text;
}

std::string tableText() {
    std::string text;
    for (const NamedState& named : userStates)
        for (WindowEvent event : allEvents) {
            // The lock's new value comes with its event.
            WindowLifeState before = named.state;
            if (event == WindowEvent::LockChanged)
                before.lock = !before.lock;
            const WindowTransition t = nextWindowState(before, event);
            std::string actions;
            for (WindowAction action : t.actions)
                actions += std::string(actions.empty() ? "" : ", ") + actionNames[int(action)];
            text += std::string(named.name) + " | " + eventNames[int(event)] + " -> " + placeNames[int(t.next.place)] +
                    (t.next.unlocked ? "" : ", locked") + (t.next.asking ? ", asking" : "") + " | " +
                    describeView(viewOf(t.next)) + " | " + (actions.empty() ? "-" : actions) + "\n";
        }
    return text;
}

} // namespace

TEST(WindowLife, theWholeTableIsAsDescribed) {
    const std::string path = std::string(TARVONEL_TEST_SOURCE_DIR) + "/app/WindowLifeTable.txt";
    const std::string actual = tableText();
    if (std::getenv("TARVONEL_WRITE_TABLE")) {
        std::ofstream(path) << actual;
        GTEST_SKIP() << "written " << path;
    }
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Line by line, so a failure names the row that changed.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    };
    const std::vector<std::string> want = lines(expected), got = lines(actual);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "row " << i + 1;
}
