# The cases of the window's life, each a fresh copy of the program brought back from the tray as a
# user would. Sourced by run_keeper_session.sh after session_lib.sh, once the desktop runs; uses
# its tray and window helpers (in_tray, restore_from_tray, main_window, ...). Never run.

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
        # Some window managers stack a window they map above its modal one for a moment; the
        # program then brings the modal window forward again.
        modal_above_main() { above "$modal" "$(main_window)"; }
        check "$name: the modal window is in front of the main window" wait_for 5 modal_above_main
        check "$name: and in front of every window of the program" wait_for 5 in_front "$modal"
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
    local before
    before=$(refresh_lines)
    xdotool mousemove $((X + 12)) $((Y + HEIGHT / 2)) sleep 0.2 click --repeat 2 --delay 120 1
    restored() { (($(refresh_lines) > before)); }
    if wait_for 15 main_shown; then
        pass "a double click on the host's icon shows the window"
        check "which takes keys" main_usable
        check "and is still shown after that" main_shown
        picture host-double-click
    elif ! restored; then
        # The host keeps the icons of the earlier cases' programs for a while, where this one's
        # would be: the click reached another item. The panels' runs check the double click.
        note "the double click reached no item of this program (the host still shows earlier ones)"
        describe_state
    else
        fail "a double click on the host's icon restored the window, which is not shown"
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
