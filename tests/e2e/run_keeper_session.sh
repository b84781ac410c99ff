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
# xfce4-panel asks on its first start which layout to take; a stored one (a task list, a pager and
# the tray, as the default panel has them) keeps it quiet.
e2e_start_xfce() {
    local channels=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channels"
    cp "$here/xfce4-panel.xml" "$channels/"
    /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$tmp/xfconfd.log" 2>&1 &
    started+=("$!")
    xfconf_runs() { gdbus call --session --dest org.xfce.Xfconf --object-path /org/xfce/Xfconf \
        --method org.xfce.Xfconf.ListChannels >/dev/null 2>&1; }
    wait_for 20 xfconf_runs || fail "xfconfd does not answer"
    xfwm4 --compositor=off >"$tmp/xfwm4.log" 2>&1 &
    started+=("$!")
    if wait_for 20 window_manager_runs; then
        pass "xfwm4 manages the windows"
    else
        cat "$tmp/xfwm4.log"
        echo "FAIL: xfwm4 did not start"
        exit 1
    fi
    xfce4-panel >"$tmp/xfce4-panel.log" 2>&1 &
    started+=("$!")
    if wait_for 20 host_registered; then
        pass "xfce4-panel's tray is a StatusNotifier host"
    else
        cat "$tmp/xfce4-panel.log"
        echo "FAIL: xfce4-panel registers no StatusNotifier host"
        exit 1
    fi
}
# lxqt-panel reads its layout from panel.conf: a pager, a task bar and the StatusNotifier tray.
e2e_start_lxqt() {
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    printf '%s\n' "panels=panel1" "" "[panel1]" "plugins=desktopswitch,taskbar,statusnotifier" "position=Top" \
        "desktop=0" "" "[desktopswitch]" "type=desktopswitch" "" "[taskbar]" "type=taskbar" "" \
        "[statusnotifier]" "alignment=Right" "type=statusnotifier" >"$XDG_CONFIG_HOME/lxqt/panel.conf"
    lxqt-panel >"$tmp/lxqt-panel.log" 2>&1 &
    started+=("$!")
    if wait_for 20 host_registered; then
        pass "lxqt-panel's tray is a StatusNotifier host"
    else
        cat "$tmp/lxqt-panel.log"
        echo "FAIL: lxqt-panel registers no StatusNotifier host"
        exit 1
    fi
}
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

# ---- a run of the program for each trap ----------------------------------------------------------
log_text() { iconv -f GB18030 -t UTF-8 "$log" 2>/dev/null | tr -d '\r'; }
write_settings() { # write_settings LINE...: PROC.INI of these lines, in code page 936
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t GB18030 >"$ini"
}
unlocked=("[Safe]" "Set=0" "Password=")
locked=("[Safe]" "Set=1" "Password=") # the empty password unlocks
case_number=0
begin_case() { # begin_case NAME SETTING_LINE...: a fresh program, in the tray
    case_name=$1
    shift
    case_number=$((case_number + 1))
    echo "---- $case_name"
    write_settings "$@"
    wmctrl -s 0 # whatever an earlier case did, the first workspace
    start_program "$case_number-$case_name"
    if wait_for 30 in_tray; then
        return 0
    fi
    fail "$case_name: the program has no tray icon"
    describe_state
    return 1
}
end_case() {
    if alive "$program_pid"; then
        end_program
        [[ -z "$exit_status" ]] && fail "$case_name: SIGTERM did not end the program"
    else
        wait "$program_pid"
        fail "$case_name: the program ended before the case did (status $?)"
        log_text | tail -n 3 | while read -r line; do note "log: $line"; done
    fi
    return 0
}
picture() { screenshot "$artifacts/$case_number-$1.png"; }
restore_unlocked() { # from the tray to the shown window
    restore_from_tray
    wait_for 15 main_shown
}
answer_prompt() { # answer_prompt TEXT: typed into the prompt, then Enter
    focus "$(prompt_window)"
    [[ -n "$1" ]] && xdotool type --delay 40 "$1"
    xdotool key --clearmodifiers Return
}

# A modal window open, then the modal window or the main window minimised: the tray brings back both.
# modal_minimised NAME KEYS MINIMISE: KEYS open the modal window; MINIMISE (modal|main) is minimised.
# A process of the run's own, under a name no other has, for the end question to name.
sleeper=$tmp/keeperzz$$
cp "$(command -v sleep)" "$sleeper"
"$sleeper" 900 &
started+=("$!")
select_own_process() { # the row of a process of this run's own, chosen by typing its name
    xdotool mousemove --window "$(main_window)" 60 92 click 1
    sleep 0.5
    xdotool type --delay 30 "$(basename "$sleeper")"
    sleep 0.5
}
modal_minimised() {
    local name=$1 open_keys=$2 which=$3 main modal
    begin_case "$name" "${unlocked[@]}" || return
    if ! restore_unlocked; then
        fail "$name: $(restore_gesture) shows no window"
        end_case
        return
    fi
    main=$(main_window)
    focus "$main"
    [[ $name == end-question ]] && select_own_process
    # shellcheck disable=SC2086
    keys $open_keys
    if ! wait_for 10 other_window >/dev/null; then
        fail "$name: the modal window does not open"
        describe_state
        end_case
        return
    fi
    modal=$(other_window)
    note "modal window $modal \"$(window_name "$modal")\""
    if [[ $which == modal ]]; then
        xdotool windowminimize "$modal"
    else
        xdotool windowminimize "$main"
    fi
    both_gone() { ! viewable "$main" && ! viewable "$modal"; }
    if wait_for 10 both_gone && wait_for 10 in_tray; then
        pass "$name: minimising the $which window puts the program in the tray"
    elif [[ $which == modal ]] && shown_normally "$modal" && main_shown; then
        # xfwm4 does not minimise a modal window: nothing went out of reach.
        pass "$name: the window manager keeps the modal window up; both stay shown"
    else
        note "$name: after minimising the $which window:"
        describe_state
    fi
    picture "$name-minimised"
    restore_from_tray
    both_back() { main_shown && shown_normally "$(other_window)"; }
    if wait_for 15 both_back; then
        pass "$name: $(restore_gesture) brings back the main window and its modal window"
        modal=$(other_window)
        check "$name: the modal window is in front of the main window" above "$modal" "$(main_window)"
        check "$name: and in front of every window of the program" in_front "$modal"
        sleep 0.5
        picture "$name-restored"
        focus "$modal"
        keys Escape
        modal_closed() { ! viewable "$modal"; }
        if ! wait_for 10 modal_closed; then
            fail "$name: the restored modal window takes no keys: Escape leaves it open" \
                "(the input focus is on $(xdotool getwindowfocus 2>/dev/null), the modal window is $modal)"
            # A click into it, as a user would try next; then Escape again.
            eval "$(xdotool getwindowgeometry --shell "$modal")"
            xdotool mousemove $((X + WIDTH / 2)) $((Y + 40)) click 1
            sleep 0.3
            keys Escape
            check "$name: after a click into the modal window, Escape closes it" wait_for 10 modal_closed
        fi
        if main_usable; then
            pass "$name: with the modal window closed, the main window takes keys"
        else
            fail "$name: with the modal window closed, the main window takes no keys"
            describe_state
        fi
    else
        fail "$name: $(restore_gesture) does not bring back both windows"
        describe_state
        picture "$name-not-restored"
    fi
    end_case
}

# Locked while the top-most window is shown: the prompt above it, and its box above the prompt.
prompt_above_top_most() {
    local main prompt box
    begin_case prompt-above-top-most "${unlocked[@]}" "[StayAtTop]" "Top=1" || return
    if ! restore_unlocked; then
        fail "prompt-above-top-most: $(restore_gesture) shows no window"
        end_case
        return
    fi
    main_on_top() { net_state "$(main_window)" | grep -q _NET_WM_STATE_ABOVE; }
    check "the main window stays on top" wait_for 10 main_on_top
    focus "$(main_window)"
    keys alt+s f # 安全设置: the lock on
    focus "$(main_window)"
    keys alt+m p # 进程: asks for the password now
    if wait_for 10 prompt_shown; then
        main=$(main_window)
        prompt=$(prompt_window)
        pass "locked, 管理 → 进程(P) brings up the prompt"
        check "the prompt is stacked above the top-most main window" above "$prompt" "$main"
        sleep 0.5
        picture prompt-above-top-most
        answer_prompt wrong
        error_box() { box=$(window_captioned 错误) && viewable "$box"; }
        if wait_for 10 error_box; then
            check "the box 密码错误! is stacked above the prompt" above "$box" "$prompt"
            check "and above the main window" above "$box" "$main"
            sleep 0.5
            picture wrong-password-box
            focus "$box"
            keys Return
        else
            fail "a wrong password shows no box"
            describe_state
        fi
        wait_for 10 prompt_shown
        focus "$(prompt_window)"
        keys ctrl+a BackSpace Return # the right, empty, password
        check "the right password closes the prompt" wait_for 10 prompt_gone
        check "the main window is shown and takes keys" main_usable
    else
        fail "locked, 管理 → 进程(P) brings up no prompt that can be seen"
        describe_state
        picture prompt-not-shown
    fi
    end_case
}

# A minimised prompt comes back with the next restore.
prompt_minimised() {
    begin_case prompt-minimised "${locked[@]}" || return
    restore_from_tray
    if ! wait_for 15 prompt_shown; then
        fail "locked, $(restore_gesture) brings up no prompt"
        describe_state
        end_case
        return
    fi
    xdotool windowminimize "$(prompt_window)"
    prompt_minimised_now() { minimised "$(prompt_window)"; }
    wait_for 10 prompt_minimised_now || note "the window manager did not minimise the prompt"
    restore_from_tray
    if wait_for 15 prompt_shown; then
        pass "the minimised prompt comes back, un-minimised, with $(restore_gesture)"
        check "it is in front" in_front "$(prompt_window)"
        picture prompt-back
        answer_prompt ""
        check "the right password shows the window" wait_for 15 main_shown
        check "which takes keys" main_usable
    else
        fail "the minimised prompt stays minimised after $(restore_gesture)"
        describe_state
        picture prompt-still-minimised
    fi
    end_case
}

# Activate while locked is answered at once; the prompt opens after the answer.
activate_answers_at_once() {
    begin_case activate-answers "${locked[@]}" || return
    if activate_item; then
        pass "locked, Activate is answered within 5 s"
    else
        fail "locked, Activate is not answered within 5 s ($(tail -n1 "$tmp/gdbus.log"))"
    fi
    check "the prompt opens" wait_for 15 prompt_shown
    if prompt_shown; then
        check "a second Activate while the prompt is open is answered too" activate_item
        answer_prompt ""
        check "the right password shows the window" wait_for 15 main_shown
    fi
    end_case
}

# Locked: the password restores, a minimise goes to the tray and stays there, quietly.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
minimise_locked_stays() {
    local before after per_cent
    begin_case locked-minimise "${locked[@]}" || return
    restore_from_tray
    if ! wait_for 15 prompt_shown; then
        fail "locked, $(restore_gesture) brings up no prompt"
        end_case
        return
    fi
    answer_prompt ""
    if ! wait_for 15 main_shown; then
        fail "locked, the right password shows no window"
        describe_state
        end_case
        return
    fi
    xdotool windowminimize "$(main_window)"
    if wait_for 10 main_hidden && wait_for 10 in_tray; then
        pass "locked, a minimise after the password puts the window in the tray"
    else
        fail "locked, a minimise after the password does not put the window in the tray"
    fi
    # 3 s watched: never a prompt, never the window minimised into the task bar.
    local sample seen=0
    before=$(cpu_ticks "$program_pid")
    for ((sample = 0; sample < 15; sample++)); do
        out_of_reach_seen && seen=$((seen + 1))
        sleep 0.2
    done
    after=$(cpu_ticks "$program_pid")
    per_cent=$(((after - before) * 100 / $(getconf CLK_TCK) / 3))
    check "and stays there: no prompt, no minimised window in 15 looks over 3 s (seen in $seen)" test "$seen" = 0
    check "the program is near idle meanwhile ($per_cent % of a processor)" test "$per_cent" -le 5
    check "the window is still in the tray" main_hidden
    check "its icon too" in_tray
    picture locked-in-tray
    # The program still listens: the next restore asks for the password.
    restore_from_tray
    check "then $(restore_gesture) asks for the password again" wait_for 15 prompt_shown
    end_case
}

# A panel: a double click on the icon ends on the window, on this workspace.
double_click_on_panel() {
    local workspace
    begin_case double-click "${unlocked[@]}" || return
    workspace=$(xprop -root _NET_CURRENT_DESKTOP | awk '{print $3}')
    picture panel-before
    click_panel_icon 2
    if wait_for 15 main_shown; then
        pass "a double click on the panel's icon shows the window"
    else
        fail "a double click on the panel's icon shows no window"
    fi
    sleep 1
    check "and stays on the workspace it was on (was $workspace, now $(xprop -root _NET_CURRENT_DESKTOP | awk '{print $3}'))" \
        test "$(xprop -root _NET_CURRENT_DESKTOP | awk '{print $3}')" = "$workspace"
    picture double-click
    end_case
}

# The StatusNotifier item stays for a double click's length after an activation: the second
# click of a double click lands on the icon, not on whatever would slide under the cursor.
item_stays_for_double_click() {
    begin_case item-stays "${unlocked[@]}" || return
    activate_item
    check "right after Activate, the item is still in the tray" item_registered
    check "and the window is shown" wait_for 15 main_shown
    check "the item leaves the tray afterwards, the window being shown" wait_for 10 item_gone
    end_case
    # The host's own icon double-clicked, as a user whose habit is the double click does it.
    begin_case host-double-click "${unlocked[@]}" || return
    local bar X=0 Y=0 HEIGHT=0
    bar=$(xdotool search --onlyvisible --class '^gtk-sni-tray-standalone$' 2>/dev/null | head -n1)
    [[ -n "$bar" ]] && eval "$(xdotool getwindowgeometry --shell "$bar")"
    xdotool mousemove $((X + 12)) $((Y + HEIGHT / 2)) sleep 0.2 click --repeat 2 --delay 120 1
    if wait_for 15 main_shown; then
        pass "a double click on the host's icon shows the window"
        check "which takes keys" main_usable
        check "and is still shown after that" main_shown
        picture host-double-click
    else
        fail "a double click on the host's icon shows no window"
        describe_state
    fi
    end_case
}

# Locked, the panel's menu for the icon offers 进程(P), which asks: an empty menu would swallow the
# click after it. A click on the icon with the menu shut asks too.
panel_menu_open() { [[ $(xdotool search --onlyvisible --class '^lxqt-panel$' 2>/dev/null | wc -l) -gt $panel_windows ]]; }
locked_panel_menu() {
    local position panel_windows menu X=0 Y=0
    begin_case locked-menu "${locked[@]}" || return
    panel_windows=$(xdotool search --onlyvisible --class '^lxqt-panel$' 2>/dev/null | wc -l)
    read -r -a position <<<"$(panel_icon_position)"
    xdotool mousemove "${position[0]}" "${position[1]}" sleep 0.2 click 3
    if wait_for 10 panel_menu_open; then
        pass "locked, a right click on the icon opens the panel's menu"
        sleep 0.5
        picture locked-menu
        menu=$(xdotool search --onlyvisible --class '^lxqt-panel$' 2>/dev/null | while read -r window; do
            xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK || echo "$window"
        done | head -n1)
        [[ -n "$menu" ]] && eval "$(xdotool getwindowgeometry --shell "$menu")"
        xdotool mousemove $((X + 40)) $((Y + 12)) sleep 0.3 click 1 # its one command
        if wait_for 15 prompt_shown; then
            pass "its 进程(P) brings up the prompt"
            focus "$(prompt_window)"
            keys Escape
            wait_for 10 prompt_gone || fail "Escape does not close the prompt"
        else
            fail "locked, the menu's command brings up no prompt"
            describe_state
        fi
    else
        fail "locked, a right click on the icon opens no menu"
    fi
    click_panel_icon 1
    check "locked, a click on the icon after the menu brings up the prompt" wait_for 15 prompt_shown
    answer_prompt ""
    check "the right password shows the window" wait_for 15 main_shown
    end_case
}

# The desktop hides every window (show desktop): the icon comes, and brings the window back.
show_desktop() {
    begin_case show-desktop "${unlocked[@]}" || return
    if ! restore_unlocked; then
        fail "show-desktop: $(restore_gesture) shows no window"
        end_case
        return
    fi
    focus "$(main_window)"
    if [[ $desktop == xfce ]]; then
        wmctrl -k on
    else
        keys super+d # openbox's own key for showing the desktop
    fi
    if wait_for 10 main_hidden && wait_for 10 in_tray; then
        pass "the desktop shown, the window hidden: the tray icon is there"
    else
        fail "the desktop shown: no tray icon ($(main_hidden && echo "the window is hidden" || echo "the window is shown"))"
        describe_state
    fi
    picture desktop-shown
    restore_from_tray
    if wait_for 15 main_shown; then
        pass "$(restore_gesture) brings the window back"
        check "and it takes keys" main_usable
    else
        fail "after show-desktop, $(restore_gesture) brings no window back"
        describe_state
    fi
    end_case
}

# A monitor row in mode close naming the program itself: it goes on, and says why in the log.
count_in_log() { log_text | grep -cF -- "$1" || true; }
own_row_failed() { (($(count_in_log " 关闭程序〖$exe〗失败！") > failures_before)); }
# The row is matched by file name: the copy has a name of this run's own, or its pass would end
# every other program called tarvonel on the machine (other runs, other test suites).
monitor_row_naming_itself() {
    local run failures_before
    mkdir -p "$tmp/own"
    cp "$binary" "$tmp/own/keeperself$$"
    exe=$tmp/own/keeperself$$ log=$tmp/own/logo.txt ini=$tmp/own/PROC.INI
    cd "$tmp/own" || return
    for run in first restart; do
        failures_before=$(count_in_log " 关闭程序〖$exe〗失败！")
        begin_case "own-row-$run" "${unlocked[@]}" "[Control]" "SetTime=1" "Time=1" "AppNum=1" "Start=0" \
            "App0=$exe" "Text0=自己" "Option0=1" || return
        if wait_for 20 own_row_failed; then
            pass "$run run: the log has the row's failure line"
        else
            fail "$run run: no line \" 关闭程序〖$exe〗失败！\" in the log"
            log_text | tail -n 5 | while read -r line; do note "$line"; done
        fi
        # Two more passes of the 1 s timer after the line.
        sleep 2
        check "$run run: the program does not end itself" alive "$program_pid"
        end_case
    done
    cp "$log" "$artifacts/own-row-logo.txt" 2>/dev/null
}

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
