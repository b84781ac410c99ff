#!/usr/bin/env bash
# The real program as a person meets it: its own Xvfb, a real XEmbed tray host (trayer), a copy of
# the built binary in a temporary folder, a private home, runtime folder and session bus.
#   tests/e2e/run_tray_session.sh <path of the tarvonel binary>
# Screenshots and logs go to $TARVONEL_E2E_ARTIFACTS (default: e2e-artifacts beside the binary).
# Never uses the caller's display or session bus, sends nothing over the network, and ends every
# process it started. Set TARVONEL_E2E_KEEP=1 to keep the temporary folder.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

header="---tarvonel日志文档---"
start_message=" 启动〖tarvonel〗。"
close_message=" 关闭〖tarvonel〗。"
date_form='^[0-9]{4}年[0-9]{1,2}月[0-9]{1,2}日 [0-9]{1,2}:[0-9]{2}:[0-9]{2}'

# shellcheck source=session_lib.sh
source "$here/session_lib.sh"
e2e_binary_argument "${1:-}"
e2e_begin 240

artifact_files=("$tmp/app/logo.txt" "$tmp/app/PROC.INI")

e2e_private_environment
mkdir -p "$XDG_CONFIG_HOME" "$tmp/app"
e2e_require Xvfb xauth trayer xdotool xwininfo xprop import convert iconv dbus-daemon "${CC:-cc}"

e2e_build_tray_owner
e2e_start_xvfb
e2e_start_session_bus

# ---- the tray host -----------------------------------------------------------------------------
if e2e_start_trayer trayer; then
    pass "trayer owns _NET_SYSTEM_TRAY_S0 (window $("$tmp/tray_owner"))"
else
    cat "$tmp/trayer.log"
    echo "FAIL: trayer did not take the system tray selection"
    exit 1
fi

# ---- first run: with the tray ------------------------------------------------------------------
e2e_program_folder
"$exe" >"$tmp/tarvonel-first.log" 2>&1 &
first_pid=$!
started+=("$first_pid")

program_has_window() { alive "$first_pid" && [[ -n "$(program_windows)" ]]; }
if wait_for 30 program_has_window; then
    pass "the program runs and has a window"
else
    if alive "$first_pid"; then
        fail "the program shows no window within 30 s"
    else
        wait "$first_pid"
        fail "the program ended at once (status $?)"
    fi
    cat "$tmp/tarvonel-first.log"
    exit 1
fi

icon=
docked() { icon=$(docked_icon) && [[ -n "$icon" ]]; }
if wait_for 20 docked; then
    pass "the tray icon is docked in trayer (window $icon)"
else
    fail "no window of the program is docked in the tray"
fi
check "the single-instance lock is in XDG_RUNTIME_DIR" test -e "$XDG_RUNTIME_DIR/Ravelint_process.lock"
sleep 1 # let the icon paint, and give a wrongly shown window time to appear
describe_windows
if top_level=$(shown_top_level); then
    fail "the main window is shown at start although a tray is there (window $top_level)"
else
    pass "the main window starts hidden when a tray is there"
fi

# The tray with its icon, in full and close up.
screenshot "$artifacts/tray.png"
tray_panel=$(xdotool search --class trayer 2>/dev/null | while read -r window; do
    viewable "$window" && same_window "$(parent_of "$window")" "$root_window" && echo "$window"
done | head -n1)
if [[ -n "$tray_panel" ]]; then
    if import -window "$tray_panel" "$tmp/tray-panel.png" 2>>"$tmp/screenshots.log" &&
        convert "$tmp/tray-panel.png" -filter point -resize 800% "$artifacts/tray-closeup.png" 2>>"$tmp/screenshots.log"; then
        note "screenshot $artifacts/tray-closeup.png"
    else
        fail "screenshot of the tray panel"
    fi
fi

# A second copy finds the lock held, ends at once with status 0 and writes nothing.
cp "$log" "$tmp/logo-before" 2>/dev/null || : >"$tmp/logo-before"
ini_before=$(sha256sum "$ini" 2>/dev/null || echo none)
"$exe" >"$tmp/tarvonel-second.log" 2>&1 &
second_pid=$!
started+=("$second_pid")
if await_exit "$second_pid" 15; then
    check "a second copy ends by itself with status 0 (got $exit_status)" test "$exit_status" = 0
else
    fail "a second copy is still running after 15 s"
    stop_pid "$second_pid"
fi
check "the second copy adds nothing to logo.txt" cmp -s "$tmp/logo-before" "$log"
check "the second copy leaves PROC.INI as it was" test "$(sha256sum "$ini" 2>/dev/null || echo none)" = "$ini_before"
check "the first copy still runs" alive "$first_pid"

# SIGTERM: the program closes as if asked through its menu.
sigterm_ends "$first_pid" "the program"

# ---- the files it leaves -----------------------------------------------------------------------
crlf_only() { # every line ends in CR LF, no lone CR or LF, nothing after the last line end
    local file=$1 lf cr crlf
    lf=$(tr -cd '\n' <"$file" | wc -c)
    cr=$(tr -cd '\r' <"$file" | wc -c)
    crlf=$(grep -c $'\r$' "$file")
    [[ $lf -gt 0 && $lf == "$cr" && $cr == "$crlf" && $(tail -c1 "$file" | od -An -tx1 | tr -d ' ') == 0a ]]
}
no_bom() {
    local start
    start=$(head -c4 "$1" | od -An -tx1 | tr -d ' \n')
    [[ $start != efbbbf* && $start != fffe* && $start != feff* && $start != 84319533 ]]
}
decoded_lines() { iconv -f GB18030 -t UTF-8 "$1" | tr -d '\r'; }
line() { sed -n "$2p" "$1"; }
ends_with() { [[ "$1" == *"$2" ]]; }
matches() { [[ "$1" =~ $2 ]]; }

check_log_lines() { # check_log_lines START_LINE_NUMBER CLOSE_LINE_NUMBER
    local first=$1 last=$2 start_line close_line
    start_line=$(line "$tmp/logo.utf8" "$first")
    close_line=$(line "$tmp/logo.utf8" "$last")
    note "line $first: $start_line"
    note "line $last: $close_line"
    check "logo.txt line $first ends in \"$start_message\"" ends_with "$start_line" "$start_message"
    check "logo.txt line $first starts with the long date and time" matches "$start_line" "$date_form$start_message\$"
    check "logo.txt line $last ends in \"$close_message\"" ends_with "$close_line" "$close_message"
    check "logo.txt line $last starts with the long date and time" matches "$close_line" "$date_form$close_message\$"
}

if [[ -s "$log" ]]; then
    pass "logo.txt exists beside the executable"
    check "logo.txt has no byte order mark" no_bom "$log"
    check "every line of logo.txt ends in CR LF" crlf_only "$log"
    printf '%s\r\n' "$header" | iconv -f UTF-8 -t GB18030 >"$tmp/header.gb"
    check "logo.txt starts with the header in code page 936" cmp -s -n "$(stat -c %s "$tmp/header.gb")" "$tmp/header.gb" "$log"
    if decoded_lines "$log" >"$tmp/logo.utf8"; then
        pass "logo.txt reads as GB18030"
    else
        fail "logo.txt does not read as GB18030"
    fi
    check "logo.txt line 1 is \"$header\"" test "$(line "$tmp/logo.utf8" 1)" = "$header"
    check "logo.txt line 2 is empty" test -z "$(line "$tmp/logo.utf8" 2)"
    check_log_lines 3 4
    first_run_lines=$(wc -l <"$tmp/logo.utf8")
    note "logo.txt has $first_run_lines lines"
    cp "$log" "$tmp/logo-first-run"
else
    fail "logo.txt is missing or empty beside the executable"
fi

declare -A expected_keys=(
    [Process]="SetTime Time"
    [Control]="SetTime Time AppNum Start"
    [Logo]="Clean"
    [Program]="Remind Run SetTime Time AppNum"
    [StayAtTop]="Top"
    [Safe]="Set Password"
)
if [[ -s "$ini" ]]; then
    pass "PROC.INI exists beside the executable"
    iconv -f GB18030 -t UTF-8 "$ini" 2>/dev/null | tr -d '\r' >"$tmp/ini.utf8" || tr -d '\r' <"$ini" >"$tmp/ini.utf8"
    # "Section/Key" for every key, and "[Section]" for every section header.
    awk '/^\[.*\]$/ {section = substr($0, 2, length($0) - 2); print "[" section "]"; next}
         /=/ {key = $0; sub(/=.*/, "", key); print section "/" key}' "$tmp/ini.utf8" >"$tmp/ini.keys"
    for section in Process Control Logo Program StayAtTop Safe; do
        check "PROC.INI has the section [$section]" grep -qxF "[$section]" "$tmp/ini.keys"
        missing=()
        for key in ${expected_keys[$section]}; do
            grep -qxF "$section/$key" "$tmp/ini.keys" || missing+=("$key")
        done
        check "PROC.INI [$section] has ${expected_keys[$section]}${missing[*]:+ (missing: ${missing[*]})}" \
            test ${#missing[@]} = 0
    done
else
    fail "PROC.INI is missing or empty beside the executable"
fi
check "no autostart entry is written while start-with-system is off" \
    test ! -e "$XDG_CONFIG_HOME/autostart/tarvonel.desktop"

# ---- the tray in use: double click, its menu, the lock -----------------------------------------
start_in_tray() { # start_in_tray NAME: a copy in the tray; its docked icon in $icon
    start_program "$1"
    icon=
    wait_for 30 docked
}
shown=
something_shown() { shown=$(shown_top_level) && [[ -n "$shown" ]]; }
main_window_shown() { something_shown && [[ "$(xdotool getwindowname "$shown" 2>/dev/null)" == tarvonel ]]; }
prompt=
prompt_shown() { prompt=$(xdotool search --onlyvisible --name '^密码检测$' 2>/dev/null | head -n 1) && [[ -n "$prompt" ]]; }
icon_gone() { ! docked_icon >/dev/null; }
nothing_shown() { ! something_shown; }
double_click_icon() { xdotool mousemove --window "$icon" 8 8 click --repeat 2 --delay 80 1; }

# A double click on the icon shows the window (on the process page) and refreshes the list once.
if start_in_tray double-click; then
    before=$(refresh_lines)
    double_click_icon
    if wait_for 15 main_window_shown; then
        pass "a double click on the tray icon shows the window"
        sleep 1
        screenshot "$artifacts/restored-process-page.png" "$shown"
        check "the restore refreshed the process list once" test "$(refresh_lines)" = $((before + 1))
        check "the tray icon left the tray while the window is shown" icon_gone
    else
        fail "a double click on the tray icon shows no window"
        describe_windows
    fi
else
    fail "the copy for the double click has no icon in the tray"
fi
end_program

# A right click opens the drawn menu; its "监控(&C)" shows the window on the monitor page.
if start_in_tray menu; then
    before=$(refresh_lines)
    xdotool mousemove --window "$icon" 8 8 click 3
    if wait_for 10 something_shown; then
        menu=$shown
        pass "a right click on the tray icon opens the menu"
        sleep 1
        screenshot "$artifacts/tray-menu.png" "$menu"
        eval "$(xdotool getwindowgeometry --shell "$menu")"
        # The commands start right of the 28-pixel banner; "监控(&C)" is the second, rows of 19 pixels.
        xdotool mousemove $((X + 70)) $((Y + 30)) sleep 0.3 click 1
        if wait_for 15 main_window_shown; then
            pass "the menu's 监控(&C) shows the window"
            sleep 1
            screenshot "$artifacts/restored-monitor-page.png" "$shown"
            check "that restore refreshed the process list once" test "$(refresh_lines)" = $((before + 1))
        else
            fail "the menu's 监控(&C) shows no window"
            describe_windows
        fi
    else
        fail "a right click on the tray icon opens no menu"
        describe_windows
    fi
else
    fail "the copy for the menu has no icon in the tray"
fi
end_program

# With the lock on, the menu stays shut and a double click asks for the password first.
cp "$ini" "$tmp/PROC.INI-unlocked"
printf '[Safe]\r\nSet=1\r\nPassword=\r\n' >"$ini"
if start_in_tray locked; then
    xdotool mousemove --window "$icon" 8 8 click 3
    sleep 2
    check "with the lock on a right click opens no menu" nothing_shown
    double_click_icon
    if wait_for 15 prompt_shown; then
        pass "with the lock on a double click brings up the password prompt"
        check "the prompt's caption is exactly \"密码检测\"" test "$(window_name "$prompt")" = 密码检测
        check "the prompt cannot be resized" fixed_size "$prompt"
        check "the prompt is 291 x 112" test "$(size_of "$prompt")" = 291x112
        check "the prompt offers no maximising" no_maximise "$prompt"
        check "the prompt carries the program's icon" bash -c 'xprop -id "$1" _NET_WM_ICON | grep -q "Icon ("' _ "$prompt"
        sleep 1
        screenshot "$artifacts/password-prompt.png" "$prompt"
        xdotool windowfocus --sync "$prompt" 2>/dev/null || true
        xdotool key --window "$prompt" Return # the empty password, a fresh file's
        if wait_for 15 main_window_shown; then
            pass "the right password shows the window"
            # The settings tab, fifth of six; then the page as a person sees it.
            xdotool mousemove --window "$shown" 305 39 click 1
            sleep 1
            screenshot "$artifacts/settings-page.png" "$shown"
        else
            fail "the right password shows no window"
            describe_windows
        fi
    else
        fail "with the lock on a double click brings up no prompt"
        describe_windows
    fi
else
    fail "the locked copy has no icon in the tray"
fi
end_program
cp "$tmp/PROC.INI-unlocked" "$ini" # the lock off again: with it on, the password would come first

# ---- second run: no tray, so the window is shown -----------------------------------------------
stop_pid "$trayer_pid"
if wait_for 10 tray_free; then
    note "trayer stopped; no tray on $DISPLAY"
else
    fail "the tray selection is still owned after trayer ended"
fi

"$exe" >"$tmp/tarvonel-window.log" 2>&1 &
window_pid=$!
started+=("$window_pid")
main_window=
window_shown() { alive "$window_pid" && main_window=$(shown_top_level) && [[ -n "$main_window" ]]; }
if wait_for 30 window_shown; then
    pass "without a tray the program shows its window at start (\"$(xdotool getwindowname "$main_window")\")"
    describe_windows
    sleep 2 # let it paint
    screenshot "$artifacts/window.png"
    screenshot "$artifacts/window-only.png" "$main_window"
    # A tray that comes up later still gets the icon.
    if e2e_start_trayer trayer-late && wait_for 20 docked; then
        pass "a tray host started after the program gets its icon"
    else
        fail "a tray host started after the program gets no icon"
        describe_windows
    fi
else
    fail "without a tray the program shows no window within 30 s"
    describe_windows
    cat "$tmp/tarvonel-window.log"
fi
sigterm_ends "$window_pid" "the shown program"
if [[ -s "$log" && -e "$tmp/logo-first-run" ]] && decoded_lines "$log" >"$tmp/logo.utf8"; then
    check "the second run keeps the lines of the first" \
        cmp -s -n "$(stat -c %s "$tmp/logo-first-run")" "$tmp/logo-first-run" "$log"
    check_log_lines $((first_run_lines + 1)) "$(wc -l <"$tmp/logo.utf8")"
    check "every line of logo.txt still ends in CR LF" crlf_only "$log"
else
    fail "logo.txt is missing or unreadable after the second run"
fi

echo "screenshots and logs: $artifacts"
e2e_summary e2e_tray
