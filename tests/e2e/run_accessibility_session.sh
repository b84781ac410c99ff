#!/usr/bin/env bash
# The program as a screen reader meets it: a private Xvfb, session bus and accessibility bus
# (at-spi2-core), the program with Qt's AT-SPI bridge, and its lists read over AT-SPI (pyatspi):
# each list named by its group's caption, a monitor row read as its label and its mode, a program
# row as its label, a process row as its name, ID and path.
#   tests/e2e/run_accessibility_session.sh <path of the tarvonel binary>
# Logs go to $TARVONEL_E2E_ARTIFACTS (default: e2e-artifacts/accessibility beside the binary).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=session_lib.sh
source "$here/session_lib.sh"
e2e_binary_argument "${1:-}" accessibility
e2e_begin 150

e2e_private_environment
e2e_require Xvfb xauth xwininfo xdotool dbus-daemon iconv
bus_launcher=/usr/libexec/at-spi-bus-launcher
for needed in "$bus_launcher" /usr/bin/python3; do
    if [[ ! -x "$needed" ]]; then
        echo "FAIL: $needed is missing (run scripts/setup-debian.sh)"
        exit 1
    fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "FAIL: pyatspi is missing (run scripts/setup-debian.sh)"
    exit 1
fi

e2e_start_xvfb
e2e_start_session_bus
# The accessibility bus, as a desktop session starts it: it owns org.a11y.Bus on the session bus
# and runs the bus that the program and the reader meet on.
"$bus_launcher" --launch-immediately >"$tmp/at-spi-bus-launcher.log" 2>&1 &
started+=("$!")
a11y_bus_up() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }
if wait_for 20 a11y_bus_up; then
    pass "the accessibility bus runs"
else
    cat "$tmp/at-spi-bus-launcher.log"
    echo "FAIL: the accessibility bus did not start"
    exit 1
fi

# ---- the program with rows on its monitor and program pages ------------------------------------
e2e_program_folder
artifact_files=("$log" "$ini")
watched=$tmp/watched-program
reported=$tmp/report.txt
touch "$watched" "$reported"
chmod 755 "$watched"
{
    printf '[Control]\r\nAppNum=2\r\nSetTime=0\r\n'
    printf 'App0=%s\r\nText0=看门程序\r\nOption0=0\r\n' "$watched"
    printf 'App1=%s\r\nText1=\r\nOption1=1\r\n' "$reported"
    printf '[Program]\r\nAppNum=1\r\nSetTime=0\r\n'
    printf 'AppS0=%s\r\nAppD0=%s\r\nText0=每日报表\r\n' "$reported" "$tmp/copy.txt"
} | iconv -f UTF-8 -t GBK >"$ini"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe" >"$tmp/tarvonel.log" 2>&1 &
program_pid=$!
started+=("$program_pid")
window_up() { alive "$program_pid" && shown_top_level >/dev/null; }
if wait_for 30 window_up; then
    pass "the program shows its window (no tray)"
else
    fail "the program shows no window within 30 s"
    cat "$tmp/tarvonel.log"
fi

id=$(printf '%04X' "$program_pid")
expected=$(cat <<JSON
{"lists": [["应用程序", ["看门程序，打开", "$reported，关闭"]], ["应用程序", ["每日报表"]]],
 "tables": {"进程": [["tarvonel", "$id", "$exe"]]}}
JSON
)
/usr/bin/python3 "$here/read_accessible_lists.py" "$expected" >"$tmp/reader.txt" 2>&1
status=$?
cat "$tmp/reader.txt"
passed=$((passed + $(grep -c '^PASS: ' "$tmp/reader.txt")))
failed=$((failed + $(grep -c '^FAIL: ' "$tmp/reader.txt")))
((status == 0 || $(grep -c '^FAIL: ' "$tmp/reader.txt") > 0)) || fail "the reader ended with status $status"

sigterm_ends "$program_pid" "the program"
e2e_summary accessibility
