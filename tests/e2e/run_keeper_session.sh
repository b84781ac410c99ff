#!/usr/bin/env bash
# The window's life as a user meets it on a real desktop: whatever is open, minimised, locked or
# hidden by the desktop, the tray brings the window back, visible and usable.
#   tests/e2e/run_keeper_session.sh <path of the tarvonel binary> trayer|statusnotifier|xfce|lxqt
#     trayer          openbox with trayer (XEmbed): restored by a double click on the icon
#     statusnotifier  openbox with status-notifier-watcher and gtk-sni-tray-standalone: Activate
#     xfce            xfwm4 and xfce4-panel (its tray: StatusNotifier) with xfconfd: a click on the icon
#     lxqt            openbox and lxqt-panel (its tray: StatusNotifier): a click on the icon
# Each run has its own Xvfb, session bus, home and copy of the program; screenshots and logs go to
# $TARVONEL_E2E_ARTIFACTS (default: e2e-artifacts/keeper-<desktop> beside the binary).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
desktop=${2:-}
if [[ ! "$desktop" =~ ^(trayer|statusnotifier|xfce|lxqt)$ ]]; then
    echo "FAIL: usage: $0 <path of the tarvonel binary> trayer|statusnotifier|xfce|lxqt (got '$desktop')"
    exit 2
fi
# shellcheck source=session_lib.sh
source "$here/session_lib.sh"
e2e_binary_argument "${1:-}" "keeper-$desktop"
e2e_begin 540
artifact_files=("$tmp/app/logo.txt" "$tmp/app/PROC.INI")

e2e_private_environment
mkdir -p "$XDG_CONFIG_HOME"
tools=(Xvfb xauth xdotool xwininfo xprop import iconv dbus-daemon gdbus wmctrl)
case $desktop in
trayer) tools+=(openbox trayer "${CC:-cc}") ;;
statusnotifier) tools+=(openbox status-notifier-watcher gtk-sni-tray-standalone) ;;
xfce) tools+=(xfwm4 xfce4-panel /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd) ;;
lxqt) tools+=(openbox lxqt-panel) ;;
esac
e2e_require "${tools[@]}"
[[ $desktop == trayer ]] && e2e_build_tray_owner
e2e_start_xvfb
e2e_start_session_bus

# ---- the desktop -------------------------------------------------------------------------------
case $desktop in
trayer)
    e2e_start_openbox
    if e2e_start_trayer trayer; then
        pass "trayer owns the system tray"
    else
        cat "$tmp/trayer.log"
        echo "FAIL: trayer did not take the system tray selection"
        exit 1
    fi
    ;;
statusnotifier)
    e2e_start_openbox
    e2e_start_statusnotifier_host
    ;;
xfce) e2e_start_xfce ;;
lxqt)
    e2e_start_openbox
    e2e_start_lxqt
    ;;
esac
e2e_program_folder

# ---- the tray, as each desktop offers it ----------------------------------------------------------
icon=
in_tray() {
    if [[ $desktop == trayer ]]; then
        icon=$(docked_icon) && [[ -n "$icon" ]]
    else
        item_registered
    fi
}
# The panel's tray sits at its right end, the program's icon the last of it.
panel_icon_position() {
    local panel
    local X=0 Y=0 WIDTH=0 HEIGHT=0
    panel=$(xdotool search --onlyvisible --class "^$desktop-panel\$|^xfce4-panel\$" 2>/dev/null | while read -r window; do
        xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK && echo "$window"
    done | head -n1)
    [[ -n "$panel" ]] && eval "$(xdotool getwindowgeometry --shell "$panel")"
    echo "$((X + WIDTH - HEIGHT / 2)) $((Y + HEIGHT / 2))"
}
click_panel_icon() { # click_panel_icon REPEAT
    local position
    read -r -a position <<<"$(panel_icon_position)"
    xdotool mousemove "${position[0]}" "${position[1]}" sleep 0.2 click --repeat "$1" --delay 120 1
}
# What a user does to bring the window back from the tray.
restore_from_tray() {
    case $desktop in
    trayer) in_tray && xdotool mousemove --window "$icon" 8 8 click --repeat 2 --delay 80 1 ;;
    statusnotifier) in_tray && activate_item ;;
    xfce | lxqt) in_tray && click_panel_icon 1 ;;
    esac
}
restore_gesture() {
    case $desktop in
    trayer) echo "a double click on the tray icon" ;;
    statusnotifier) echo "Activate on the tray item" ;;
    xfce | lxqt) echo "a click on the panel's tray icon" ;;
    esac
}

# ---- windows -----------------------------------------------------------------------------------
net_state() { [[ -n "$1" ]] && xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
minimised() { [[ "$(window_state "$1")" == Iconic ]] || net_state "$1" | grep -q _NET_WM_STATE_HIDDEN; }
# Shown as a user can use it: mapped, in the normal state, not hidden.
shown_normally() {
    [[ -n "$1" ]] && viewable "$1" && [[ "$(window_state "$1")" == Normal ]] &&
        ! net_state "$1" | grep -q _NET_WM_STATE_HIDDEN
}
# A managed window of the program (one the window manager keeps a state for) with this caption,
# the viewable one first; Qt makes the main window anew when its stacking changes.
window_captioned() {
    local window found=
    for window in $(program_windows); do
        [[ "$(window_name "$window")" == "$1" ]] || continue
        [[ $desktop == trayer ]] && inside_tray "$window" && continue # the icon has the caption too
        if viewable "$window"; then
            echo "$window"
            return 0
        fi
        [[ -z "$found" && -n "$(window_state "$window")" ]] && found=$window
    done
    [[ -n "$found" ]] && echo "$found"
}
main_window() { window_captioned tarvonel; }
main_shown() { shown_normally "$(main_window)"; }
main_hidden() { ! viewable "$(main_window)"; }
prompt_window() { window_captioned 密码检测; }
prompt_shown() { shown_normally "$(prompt_window)"; }
prompt_gone() { ! viewable "$(prompt_window)"; }
# Any other viewable window of the program that the window manager manages: a modal window or a box.
other_window() {
    local window main
    main=$(main_window)
    for window in $(program_windows); do
        [[ -n "$main" ]] && same_window "$window" "$main" && continue
        # The main window's caption is "tarvonel" alone: a window of that caption is never the
        # modal one, even while the main window is briefly unmapped and another id stands for it.
        [[ "$(window_name "$window")" == tarvonel ]] && continue
        [[ "$(window_name "$window")" == 密码检测 ]] && continue
        viewable "$window" && [[ -n "$(window_state "$window")" ]] && echo "$window" && return 0
    done
    return 1
}
# The windows from bottom to top, as the window manager stacks them.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/^[^#]*#//' | tr ',' '\n' | tr -d ' '; }
stack_position() {
    local window index=0
    for window in $(stacking); do
        same_window "$window" "$1" && echo "$index" && return 0
        index=$((index + 1))
    done
    echo -1
}
above() { # above UPPER LOWER: UPPER is stacked above LOWER
    local upper lower
    upper=$(stack_position "$1")
    lower=$(stack_position "$2")
    ((upper >= 0 && lower >= 0 && upper > lower))
}
# In front: no other shown window of the program is stacked above it.
in_front() {
    local window
    [[ -n "$1" ]] || return 1
    for window in $(program_windows); do
        same_window "$window" "$1" && continue
        viewable "$window" && [[ -n "$(window_state "$window")" ]] && above "$window" "$1" && return 1
    done
    return 0
}
# What must never be seen while the window is in the tray: a prompt, or the main window minimised
# into a task bar.
out_of_reach_seen() {
    local window
    for window in $(program_windows); do
        case $(window_name "$window") in
        密码检测) viewable "$window" && return 0 ;;
        tarvonel) [[ "$(window_state "$window")" == Iconic ]] && return 0 ;;
        esac
    done
    return 1
}
describe_state() {
    local window
    for window in $(program_windows); do
        [[ -n "$(window_state "$window")" || "$(window_name "$window")" == tarvonel ]] || continue
        note "window $window \"$(window_name "$window")\" $(window_state "$window")" \
            "$(viewable "$window" && echo viewable || echo unmapped)" \
            "$(net_state "$window" | sed 's/^[^=]*= *//; s/_NET_WM_STATE_//g')" "stack $(stack_position "$window")"
    done
    note "tray: $(in_tray && echo "the icon is there" || echo "no icon");" \
        "the program $(alive "$program_pid" && echo runs || echo "has ended")"
}
focus() { # the --sync waits would last for ever for a window that never takes the focus
    [[ -n "$1" ]] || return 1
    timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null
    sleep 0.3
}
# Usable: F5 in the main window refreshes the process list, which the log tells.
main_usable() {
    local before main
    main=$(main_window)
    before=$(refresh_lines)
    focus "$main"
    xdotool key --clearmodifiers F5
    refreshed() { (($(refresh_lines) > before)); }
    wait_for 10 refreshed
}

# shellcheck source=keeper_cases.sh
source "$here/keeper_cases.sh"

case $desktop in
trayer)
    modal_minimised file-version "alt+t p p Return" modal
    modal_minimised save-dialog "alt+t s" modal
    modal_minimised end-question "Delete" modal
    modal_minimised clear-log-question "alt+t c" main
    prompt_above_top_most
    prompt_minimised
    minimise_locked_stays
    show_desktop
    monitor_row_naming_itself
    ;;
statusnotifier)
    modal_minimised file-version "alt+t p p Return" modal
    modal_minimised clear-log-question "alt+t c" main
    prompt_minimised
    activate_answers_at_once
    minimise_locked_stays
    item_stays_for_double_click
    show_desktop
    ;;
xfce)
    modal_minimised file-version "alt+t p p Return" modal
    modal_minimised clear-log-question "alt+t c" main
    prompt_above_top_most
    prompt_minimised
    activate_answers_at_once
    minimise_locked_stays
    double_click_on_panel
    show_desktop
    ;;
lxqt)
    modal_minimised file-version "alt+t p p Return" modal
    locked_panel_menu
    prompt_minimised
    activate_answers_at_once
    minimise_locked_stays
    double_click_on_panel
    show_desktop
    ;;
esac

echo "screenshots and logs: $artifacts"
e2e_summary "e2e_keeper_$desktop"
