#!/usr/bin/env bash
# The program under Wayland: a headless weston of its own, a copy of the built binary in a
# temporary folder, Qt's Wayland platform. It starts, shows its window (its title and the launcher's
# name reach the compositor, a buffer is attached after the first configure) and closes on SIGTERM.
#   tests/e2e/run_wayland_session.sh <path of the tarvonel binary>
# A screenshot of the compositor's output goes to $TARVONEL_E2E_ARTIFACTS (default:
# e2e-artifacts/wayland beside the binary).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# shellcheck source=session_lib.sh
source "$here/session_lib.sh"
e2e_binary_argument "${1:-}" wayland
e2e_begin 120

artifact_files=("$tmp/app/logo.txt" "$tmp/app/PROC.INI")

e2e_private_environment
e2e_require weston weston-screenshooter iconv identify dbus-daemon
export QT_QPA_PLATFORM=wayland
export WAYLAND_DISPLAY=tarvonel-e2e

# ---- the compositor ----------------------------------------------------------------------------
# Pixman draws real pixels (the headless default draws none); --debug lets the screenshooter in.
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --width=1024 --height=700 \
    --idle-time=0 --debug --log="$tmp/weston.log" >"$tmp/weston-output.log" 2>&1 &
weston_pid=$!
started+=("$weston_pid")
compositor_up() { [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]] || ! alive "$weston_pid"; }
wait_for 20 compositor_up
if ! alive "$weston_pid" || [[ ! -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]]; then
    cat "$tmp/weston.log" "$tmp/weston-output.log"
    echo "FAIL: weston did not start"
    exit 1
fi
pass "a headless weston runs on $WAYLAND_DISPLAY"
e2e_start_session_bus

# ---- the program, with its window kept above others --------------------------------------------
app=$tmp/app
mkdir -p "$app"
cp "$binary" "$app/tarvonel"
printf '[StayAtTop]\r\nTop=1\r\n' >"$app/PROC.INI"
(cd "$app" && exec env WAYLAND_DEBUG=client ./tarvonel >"$tmp/tarvonel.log" 2>"$tmp/wayland-client.log") &
program_pid=$!
started+=("$program_pid")

requested() { grep -qE -- "$1" "$tmp/wayland-client.log" 2>/dev/null; }
# A buffer attached after the compositor's first configure was acknowledged: the window is shown.
window_shown() {
    awk '/xdg_surface@[0-9]+\.ack_configure/ {configured = 1} configured && /wl_surface@[0-9]+\.attach\(wl_buffer/ {found = 1}
         END {exit !found}' "$tmp/wayland-client.log" 2>/dev/null
}
if wait_for 30 window_shown; then
    pass "the program shows its window under Wayland"
else
    fail "the program shows no window under Wayland within 30 s"
    tail -n 20 "$tmp/tarvonel.log"
fi
check "the window's title reaches the compositor as \"tarvonel\"" requested 'xdg_toplevel@[0-9]+\.set_title\("tarvonel"\)'
# The app id is the launcher's name, the metainfo's id (the build's TARVONEL_APP_ID).
app_id=$(sed -n 's/^TARVONEL_APP_ID:STRING=//p' "$(dirname "$binary")/CMakeCache.txt")
check "the window names its launcher (app id $app_id)" requested "xdg_toplevel@[0-9]+\\.set_app_id\\(\"${app_id//./\\.}\"\\)"
check "the program still runs" alive "$program_pid"
log_has() { iconv -f GB18030 -t UTF-8 "$app/logo.txt" 2>/dev/null | grep -qF -- "$1"; }
check "logo.txt has the start line" wait_for 10 log_has " 启动〖tarvonel〗。"
check "the window came up through the restore (the list refreshed)" wait_for 10 log_has " 刷新进程..."

sleep 1 # let it paint
if (cd "$tmp" && timeout 20 weston-screenshooter >"$tmp/screenshooter.log" 2>&1); then
    shot=$(ls "$tmp"/wayland-screenshot-*.png 2>/dev/null | head -n1)
    if [[ -n "$shot" ]] && cp "$shot" "$artifacts/wayland.png"; then
        note "screenshot $artifacts/wayland.png"
        # Not one flat colour: the window is on the output.
        check "the screenshot shows more than the background" test "$(identify -format '%k' "$shot")" -gt 100
    else
        fail "weston-screenshooter left no picture"
    fi
else
    fail "weston-screenshooter failed: $(cat "$tmp/screenshooter.log")"
fi

sigterm_ends "$program_pid" "the program under Wayland"
check "logo.txt has the close line" log_has " 关闭〖tarvonel〗。"
# Stay-on-top has no meaning under Wayland; the setting is kept all the same.
check "PROC.INI keeps Top=1" grep -q $'^Top=1\r$' "$app/PROC.INI"

echo "screenshots and logs: $artifacts"
e2e_summary e2e_wayland
