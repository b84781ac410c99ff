# Shared by the StatusNotifier end-to-end run (sourced, never run): results, processes started and ended, a
# private environment, an X server of their own and a private session bus.
#   e2e_begin BINARY ARTIFACTS_FOLDER SECONDS   - checks the binary, makes $tmp, ends everything at exit
#   e2e_private_environment                     - temporary home, runtime folder, no caller's display or bus
#   e2e_require TOOL...                         - each tool must be installed
#   e2e_start_xvfb                              - exports DISPLAY and XAUTHORITY; sets root_window
#   e2e_start_session_bus                       - exports DBUS_SESSION_BUS_ADDRESS
#   e2e_program_folder                          - a copy of the binary in a folder of its own; cds there
# Globals set: binary, artifacts, tmp, started (pids, in start order).
# What every end-to-end run shares (results, waiting, ending processes, windows) comes from
# session_lib.sh; this file keeps what the StatusNotifier run does its own way.
here_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=session_lib.sh
source "$here_lib/session_lib.sh"

# ---- everything started here is ended here ----------------------------------------------------
started=()
watchdog=

save_artifacts() {
    local file
    for file in "$tmp"/*.log; do [[ -e "$file" ]] && cp "$file" "$artifacts/"; done
    [[ -e "$tmp/app/logo.txt" ]] && cp "$tmp/app/logo.txt" "$artifacts/"
    [[ -e "$tmp/app/PROC.INI" ]] && cp "$tmp/app/PROC.INI" "$artifacts/"
    return 0
}

e2e_cleanup() {
    local i
    trap - EXIT INT TERM HUP PIPE
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        stop_pid "${started[i]}"
    done
    [[ -n "$watchdog" ]] && stop_pid "$watchdog"
    save_artifacts
    if [[ "${TARVONEL_E2E_KEEP:-0}" == 1 ]]; then
        echo "kept $tmp"
    else
        rm -rf "$tmp"
    fi
}

e2e_begin() {
    binary=${1:-}
    if [[ -z "$binary" || ! -x "$binary" ]]; then
        echo "FAIL: usage: $0 <path of the tarvonel binary> (got '${binary}')"
        exit 2
    fi
    binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
    mkdir -p "$2"
    artifacts=$(cd "$2" && pwd)
    rm -f "$artifacts"/*.png "$artifacts"/*.log "$artifacts"/logo.txt "$artifacts"/PROC.INI
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvonel-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'echo "FAIL: interrupted"; exit 130' INT TERM HUP PIPE
    # The whole run ends by itself well before ctest's own time limit.
    local seconds=$3
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$seconds" &
        sleeper=$!
        wait "$sleeper"
        echo "FAIL: the end-to-end run took more than $seconds s"
        kill -TERM $$
    ) &
    watchdog=$!
}

e2e_private_environment() {
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XDG_SESSION_TYPE \
        XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
        QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS GTK_MODULES XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
    export HOME=$tmp/home
    export XDG_CONFIG_HOME=$HOME/.config
    export XDG_CACHE_HOME=$HOME/.cache
    export XDG_DATA_HOME=$HOME/.local/share
    export XDG_RUNTIME_DIR=$tmp/runtime
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    export QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$tmp/app"
    chmod 700 "$XDG_RUNTIME_DIR" "$HOME"
}

e2e_require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "FAIL: $tool is missing (run scripts/setup-debian.sh)"
            exit 1
        fi
    done
}

# ---- X server on a free display ----------------------------------------------------------------
e2e_start_xvfb() {
    # The server reads every cookie of its -auth file; the client entry for the display it picks
    # (-displayfd) is added once its number is known.
    export XAUTHORITY=$tmp/Xauthority
    local cookie display_number
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    : >"$tmp/displayfd"
    Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x800x24 \
        3>"$tmp/displayfd" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    started+=("$xvfb_pid")
    displayfd_written() { [[ -s "$tmp/displayfd" ]] || ! alive "$xvfb_pid"; }
    wait_for 20 displayfd_written
    display_number=$(tr -dc '0-9' <"$tmp/displayfd")
    if [[ -z "$display_number" ]] || ! alive "$xvfb_pid"; then
        cat "$tmp/xvfb.log"
        echo "FAIL: Xvfb did not start"
        exit 1
    fi
    export DISPLAY=:$display_number
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
    if ! xwininfo -root >/dev/null 2>&1; then
        echo "FAIL: cannot reach Xvfb on $DISPLAY"
        exit 1
    fi
    pass "Xvfb runs on $DISPLAY"
    root_window=$(xwininfo -root | awk '/Window id:/ {print $4}')
}

# ---- a private session bus: nothing activated, nothing of the caller's --------------------------
e2e_start_session_bus() {
    cat >"$tmp/session-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    : >"$tmp/bus-address"
    dbus-daemon --config-file="$tmp/session-bus.conf" --nofork --nopidfile --print-address=3 \
        3>"$tmp/bus-address" >"$tmp/dbus.log" 2>&1 &
    dbus_pid=$!
    started+=("$dbus_pid")
    bus_address_written() { [[ -s "$tmp/bus-address" ]] || ! alive "$dbus_pid"; }
    wait_for 10 bus_address_written
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus-address")
    if [[ -z "$DBUS_SESSION_BUS_ADDRESS" ]] || ! alive "$dbus_pid"; then
        cat "$tmp/dbus.log"
        echo "FAIL: the private session bus did not start"
        exit 1
    fi
    export DBUS_SESSION_BUS_ADDRESS
}

# ---- the program ------------------------------------------------------------------------------
# A copy of the binary in a folder of its own, which it keeps PROC.INI and logo.txt in: sets app,
# exe, log and ini, and makes it the working folder.
e2e_program_folder() {
    app=$tmp/app
    cp "$binary" "$app/tarvonel"
    exe=$app/tarvonel
    log=$app/logo.txt
    ini=$app/PROC.INI
    cd "$app" || exit 1
}
refresh_lines() { iconv -f GB18030 -t UTF-8 "$log" 2>/dev/null | grep -c ' 刷新进程\.\.\.' || true; }

