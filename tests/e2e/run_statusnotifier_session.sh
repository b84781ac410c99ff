#!/usr/bin/env bash
# The real program on a StatusNotifier desktop, where the tray icon is a D-Bus item whose menu the
# desktop shows itself: its own Xvfb, a window manager (openbox), a real watcher and host
# (status-notifier-watcher, gtk-sni-tray-standalone) on a private session bus, a private home.
# The item is found through the watcher, its menu read with GetLayout and driven with Activate and
# the menu's Event, as the host does. Then the locked start where there is no tray at all.
#   tests/e2e/run_statusnotifier_session.sh <path of the tarvonel binary>
# Screenshots and logs go to $TARVONEL_E2E_ARTIFACTS (default: e2e-artifacts/statusnotifier beside
# the binary). Set TARVONEL_E2E_KEEP=1 to keep the temporary folder.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=session_lib.sh
source "$here/session_lib.sh"
e2e_binary_argument "${1:-}" statusnotifier
e2e_begin 240
artifact_files=("$tmp/app/logo.txt" "$tmp/app/PROC.INI")

e2e_private_environment
mkdir -p "$XDG_CONFIG_HOME"
e2e_require Xvfb xauth xdotool xwininfo xprop import iconv dbus-daemon gdbus openbox \
    status-notifier-watcher gtk-sni-tray-standalone
e2e_start_xvfb
e2e_start_session_bus

password=abc
password_digest=03080C401BD8 # the stored form of "abc" that older versions wrote; it still unlocks
page_commands=("进程(_P)" "监控(_C)" "程序(_G)" "日志(_L)" "设置(_S)")
all_commands=("${page_commands[@]}" "关于(_A)" "退出(_X)")

# ---- the desktop -------------------------------------------------------------------------------
e2e_start_openbox
e2e_start_statusnotifier_host

# ---- the program's item and its menu -----------------------------------------------------------
e2e_program_folder

# The menu as the host reads it, one line per item below the root: "ID<TAB>label<TAB>type".
menu_items() {
    gdbus call --session --dest "$item_service" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 "['label', 'type', 'visible']" 2>>"$tmp/gdbus.log" |
        grep -oE "\(([0-9]+), \{[^}]*\}" | while read -r entry; do
            local id label type
            id=$(sed -E 's/^\(([0-9]+),.*/\1/' <<<"$entry")
            [[ $id == 0 ]] && continue
            label=$(grep -oE "'label': <'[^']*'>" <<<"$entry" | sed -E "s/'label': <'(.*)'>/\1/")
            type=$(grep -oE "'type': <'[^']*'>" <<<"$entry" | sed -E "s/'type': <'(.*)'>/\1/")
            printf '%s\t%s\t%s\n' "$id" "$label" "$type"
        done
}
menu_labels() { menu_items | cut -f2 | grep -v '^$'; }
menu_id_of() { menu_items | awk -F'\t' -v label="$1" '$2 == label {print $1; exit}'; }
click_menu_item() {
    gdbus call --session --dest "$item_service" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.Event -- "$1" clicked '<0>' 0 >/dev/null 2>>"$tmp/gdbus.log"
}
menu_offers() { menu_labels | grep -qxF "$1"; }
# Locked, the menu keeps "进程(_P)" alone, which asks: an empty menu would swallow the next click.
offers_only_the_asking_command() { [[ "$(menu_labels)" == "进程(_P)" ]]; }
offers_every_command() {
    local command
    for command in "${all_commands[@]}"; do
        menu_offers "$command" || return 1
    done
    return 0
}
# Items a host would show as empty lines that can be chosen: neither a label nor a separator.
blank_items() { menu_items | awk -F'\t' '$2 == "" && $3 != "separator"' | wc -l; }
separators() { menu_items | awk -F'\t' '$3 == "separator"' | wc -l; }

# ---- windows -----------------------------------------------------------------------------------
# Class and title both "tarvonel": the main window (the prompt's title begins "密码检测").
main_window() { xdotool search --all --class --name '^tarvonel$' 2>/dev/null | head -n1; }
main_window_shown() { xdotool search --all --onlyvisible --class --name '^tarvonel$' >/dev/null 2>&1; }
main_window_hidden() { ! main_window_shown; }
prompts_shown() { xdotool search --onlyvisible --name '^密码检测' 2>/dev/null | wc -l; }
prompt_shown() { [[ $(prompts_shown) -ge 1 ]]; }
prompt_gone() { [[ $(prompts_shown) == 0 ]]; }
main_window_iconic() { [[ "$(window_state "$(main_window)")" == Iconic ]]; }
main_window_normal() { [[ "$(window_state "$(main_window)")" == Normal ]] && main_window_shown; }
answer_prompt() { # answer_prompt TEXT: types it into the prompt and confirms
    local prompt
    prompt=$(xdotool search --onlyvisible --name '^密码检测' 2>/dev/null | head -n1)
    xdotool windowactivate --sync "$prompt" 2>/dev/null || xdotool windowfocus --sync "$prompt" 2>/dev/null
    sleep 0.3
    [[ -n "$1" ]] && xdotool type --delay 40 "$1"
    xdotool key Return
}
cancel_prompt() {
    local prompt
    prompt=$(xdotool search --onlyvisible --name '^密码检测' 2>/dev/null | head -n1)
    xdotool windowactivate --sync "$prompt" 2>/dev/null || xdotool windowfocus --sync "$prompt" 2>/dev/null
    sleep 0.3
    xdotool key Escape
}
minimise_main_window() { xdotool windowminimize "$(main_window)"; }

# The host's own windows: its bar, and the menu it pops up on a right click on an icon.
host_windows() { xdotool search --onlyvisible --class '^gtk-sni-tray-standalone$' 2>/dev/null | wc -l; }
host_bar_windows=
host_menu_open() { [[ $(host_windows) -gt $host_bar_windows ]]; }
host_menu_closed() { [[ $(host_windows) -le $host_bar_windows ]]; }
right_click_icon() { # the first icon of the bar, which is the program's
    local bar
    host_bar_windows=$(host_windows)
    bar=$(xdotool search --onlyvisible --class '^gtk-sni-tray-standalone$' 2>/dev/null | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    xdotool mousemove $((X + 12)) $((Y + HEIGHT / 2)) sleep 0.3 click 3
}

# ---- unlocked: the item's menu has every command, activation restores ---------------------------
printf '[Safe]\r\nSet=0\r\nPassword=%s\r\n' "$password_digest" >"$ini"
start_program unlocked
if wait_for 30 item_registered; then
    pass "the program's tray icon is a StatusNotifier item ($item_service$item_path, menu $menu_path)"
    menu_items >"$tmp/menu-unlocked.txt"
    note "menu: $(menu_labels | tr '\n' ' ')"
    check "unlocked, the item's menu has every command" offers_every_command
    check "the drawn separators reach the host as two separators" test "$(separators)" = 2
    check "the menu has no blank item that could be chosen" test "$(blank_items)" = 0
    check "the main window starts hidden" main_window_hidden
    right_click_icon
    if wait_for 10 host_menu_open; then
        pass "a right click on the icon in the host opens its menu"
        sleep 1
        screenshot "$artifacts/host-menu.png"
        xdotool key Escape
        wait_for 10 host_menu_closed || fail "the host's menu does not close"
    else
        fail "a right click on the icon in the host opens no menu"
    fi

    before=$(refresh_lines)
    activate_item
    if wait_for 15 main_window_shown; then
        pass "unlocked, activating the item shows the window"
        check "that restore refreshed the process list once" test "$(refresh_lines)" = $((before + 1))
        check "the item leaves the tray while the window is shown" wait_for 10 item_gone
    else
        fail "unlocked, activating the item shows no window"
        describe_windows
    fi

    minimise_main_window
    if wait_for 15 main_window_hidden && wait_for 15 item_registered; then
        pass "minimised, the window goes back to the tray"
        monitor=$(menu_id_of "监控(_C)")
        if [[ -n "$monitor" ]]; then
            click_menu_item "$monitor"
            check "unlocked, the menu's 监控(_C) shows the window" wait_for 15 main_window_shown
            check "without asking for the password" prompt_gone
        else
            fail "after the minimise the menu has no 监控(_C)"
        fi
    else
        fail "minimised, the window does not go back to the tray"
        describe_windows
    fi
else
    fail "the program registers no StatusNotifier item"
    cat "$tmp/tarvonel-unlocked.log"
fi
end_program

# ---- locked: only 进程(_P) in the menu, activation asks, the right password restores -----------
printf '[Safe]\r\nSet=1\r\nPassword=%s\r\n' "$password_digest" >"$ini"
start_program locked
if wait_for 30 item_registered; then
    pass "locked, the program registers its item"
    menu_items >"$tmp/menu-locked.txt"
    check "locked, the item's menu offers 进程(_P) alone" offers_only_the_asking_command
    right_click_icon
    sleep 2
    screenshot "$artifacts/host-locked-right-click.png"
    xdotool key Escape
    check "locked, the menu has no blank item that could be chosen" test "$(blank_items)" = 0

    # Whatever item a host may still have from an earlier menu, choosing it shows no window.
    for id in $(seq 1 40); do click_menu_item "$id"; done
    sleep 2
    check "locked, no item ID of the menu shows the window" main_window_hidden
    if prompt_shown; then
        note "an old command asked for the password; cancelled"
        cancel_prompt
        wait_for 10 prompt_gone
    fi

    activate_item
    if wait_for 15 prompt_shown; then
        pass "locked, activating the item brings up the password prompt"
        check "the window stays hidden while the prompt is open" main_window_hidden
        activate_item
        activate_item
        sleep 1
        check "activating it again while the prompt is open brings no second prompt" test "$(prompts_shown)" = 1
        screenshot "$artifacts/prompt.png"
        answer_prompt wrong
        sleep 1
        check "a wrong password shows no window" main_window_hidden
        xdotool key Return # the box "密码错误!"
        sleep 0.5
        # The prompt keeps what was typed: empty it first.
        xdotool key ctrl+a BackSpace
        answer_prompt "$password"
        if wait_for 15 main_window_shown; then
            pass "the right password shows the window"
            sleep 1
            screenshot "$artifacts/restored.png" "$(main_window)"
            minimise_main_window
            if wait_for 15 main_window_hidden && wait_for 15 item_registered; then
                menu_items >"$tmp/menu-after-minimise.txt"
                check "after a minimise with the lock on, the menu offers 进程(_P) alone" offers_only_the_asking_command
                monitor=$(awk -F'\t' '$2 == "监控(_C)" {print $1}' "$tmp/menu-unlocked.txt")
                [[ -n "$monitor" ]] && click_menu_item "$monitor"
                sleep 2
                check "after that minimise, the unlocked run's 监控(_C) shows no window" main_window_hidden
                prompt_shown && cancel_prompt
            else
                fail "minimised after the password, the window does not go back to the tray"
            fi
        else
            fail "the right password shows no window"
            describe_windows
        fi
    else
        fail "locked, activating the item brings up no prompt"
        describe_windows
    fi
else
    fail "the locked program registers no StatusNotifier item"
    cat "$tmp/tarvonel-locked.log"
fi
end_program

# ---- locked, and no tray at all: the prompt first, and at every restore from the task bar ------
stop_pid "$host_pid"
stop_pid "$watcher_pid"
watcher_gone() { ! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true; }
wait_for 10 watcher_gone || fail "the watcher is still on the bus"
before=$(refresh_lines)
start_program no-tray
if wait_for 30 prompt_shown; then
    pass "locked without a tray, the program asks for the password first"
    sleep 1
    screenshot "$artifacts/no-tray-prompt.png"
    check "meanwhile the window is minimised" wait_for 10 main_window_iconic
    check "and not shown" main_window_hidden
    cancel_prompt
    check "Cancel closes the prompt" wait_for 10 prompt_gone
    check "the window stays minimised" main_window_iconic
    check "nothing was shown, so nothing was refreshed" test "$(refresh_lines)" = "$before"

    # Restored from the task bar, as a panel asks the window manager.
    xdotool windowactivate "$(main_window)" 2>/dev/null
    if wait_for 15 prompt_shown; then
        pass "restored from the task bar, the window asks for the password again"
        check "and is minimised again meanwhile" wait_for 10 main_window_iconic
        answer_prompt "$password"
        if wait_for 15 main_window_normal; then
            pass "the right password shows the window"
            sleep 1
            screenshot "$artifacts/no-tray-restored.png" "$(main_window)"
            check "that restore refreshed the process list once" test "$(refresh_lines)" = $((before + 1))
        else
            fail "the right password shows no window"
            describe_windows
        fi
    else
        fail "restored from the task bar, the window asks nothing"
        describe_windows
    fi
else
    fail "locked without a tray, no prompt comes"
    describe_windows
    cat "$tmp/tarvonel-no-tray.log"
fi
end_program
check "SIGTERM ended it with status 0 (got ${exit_status:-none})" test "${exit_status:-}" = 0

echo "screenshots and logs: $artifacts"
e2e_summary e2e_statusnotifier
