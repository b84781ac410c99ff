# The harness the end-to-end runs share: results, processes started and ended, a private
# environment, its own Xvfb and session bus, and tools on X windows. Sourced, never run.
#   e2e_begin LIMIT_SECONDS      a temporary folder in $tmp, every started pid in started[], a watchdog
#   e2e_private_environment      HOME, XDG folders and the runtime folder below $tmp, C.UTF-8
#   e2e_start_xvfb               DISPLAY, XAUTHORITY, root_window
#   e2e_start_session_bus [RUNNER...]   DBUS_SESSION_BUS_ADDRESS; the bus started through RUNNER
#   e2e_program_folder           a copy of the binary in $tmp/app, the working folder: app, exe, log, ini
#   e2e_start_openbox, e2e_start_trayer, e2e_start_statusnotifier_host, e2e_start_xfce, e2e_start_lxqt
#                                a desktop; docked_icon (trayer) and item_registered (StatusNotifier)
#                                find the program's icon in its tray
#   e2e_summary NAME             the closing line "NAME: N passed, N failed"; the status
# At the end the logs of $tmp and the files named in artifact_files[] are copied to $artifacts; a
# script may define before_cleanup, which runs first.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
check() { # check "description" command...
    local description=$1
    shift
    if "$@"; then pass "$description"; else fail "$description"; fi
}
note() { echo "      $*"; }

# ---- everything started here is ended here ----------------------------------------------------
tmp=
artifacts=${artifacts:-}
artifact_files=()
started=() # pids, in start order
watchdog=

stop_pid() { # TERM, a bounded wait, then KILL
    local pid=$1 i
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

e2e_cleanup() {
    local i
    trap - EXIT INT TERM HUP PIPE
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        stop_pid "${started[i]}"
    done
    [[ -n "$watchdog" ]] && stop_pid "$watchdog"
    declare -F before_cleanup >/dev/null && before_cleanup
    local file
    for file in "$tmp"/*.log "${artifact_files[@]}"; do
        [[ -e "$file" ]] && cp "$file" "$artifacts/"
    done
    if [[ "${TARVONEL_E2E_KEEP:-0}" == 1 ]]; then
        echo "kept $tmp"
    else
        rm -rf "$tmp"
    fi
}

e2e_begin() { # e2e_begin LIMIT_SECONDS: the whole run ends by itself well before ctest's limit
    local limit=$1
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvonel-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'echo "FAIL: interrupted"; exit 130' INT TERM HUP PIPE
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$limit" &
        sleeper=$!
        wait "$sleeper"
        echo "FAIL: the end-to-end run took more than $limit s"
        kill -TERM $$
    ) &
    watchdog=$!
}

wait_for() { # wait_for SECONDS command... : polls until the command succeeds
    local seconds=$1 i
    shift
    for ((i = 0; i < seconds * 5; i++)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits (bounded) for a process to end; sets exit_status, returns 1 when it is still running.
exit_status=
await_exit() {
    local pid=$1 seconds=$2
    if wait_for "$seconds" gone "$pid"; then
        wait "$pid"
        exit_status=$?
        return 0
    fi
    exit_status=
    return 1
}

e2e_require() { # e2e_require TOOL...
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "FAIL: $tool is missing (run scripts/setup-debian.sh)"
            exit 1
        fi
    done
}

# sigterm_ends PID WHAT: SIGTERM ends WHAT by itself, with status 0, within 20 s.
sigterm_ends() {
    local pid=$1 what=$2
    kill -TERM "$pid" 2>/dev/null
    if await_exit "$pid" 20; then
        check "SIGTERM ends $what by itself with status 0 (got $exit_status)" test "$exit_status" = 0
    else
        fail "$what still runs 20 s after SIGTERM"
        stop_pid "$pid"
    fi
}

# e2e_binary_argument PATH SUBFOLDER: the program under test (binary, made absolute) and the
# folder of screenshots and logs ($TARVONEL_E2E_ARTIFACTS, or e2e-artifacts[/SUBFOLDER] beside it).
binary=
e2e_binary_argument() {
    binary=$1
    if [[ -z "$binary" || ! -x "$binary" ]]; then
        echo "FAIL: usage: $0 <path of the tarvonel binary> (got '${binary}')"
        exit 2
    fi
    binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
    artifacts=${TARVONEL_E2E_ARTIFACTS:-$(dirname "$binary")/e2e-artifacts${2:+/$2}}
    mkdir -p "$artifacts"
    rm -f "$artifacts"/*.png "$artifacts"/*.log "$artifacts"/logo.txt "$artifacts"/PROC.INI
}

# ---- a private environment ---------------------------------------------------------------------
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
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR" "$HOME"
}

# ---- X server on a free display ----------------------------------------------------------------
# The server reads every cookie of its -auth file; the client entry for the display it picks
# (-displayfd) is added once its number is known.
xvfb_pid=
root_window=
e2e_start_xvfb() {
    local cookie display_number
    export XAUTHORITY=$tmp/Xauthority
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

# ---- a private session bus: no status-notifier host, nothing activated -------------------------
dbus_pid=
e2e_start_session_bus() { # e2e_start_session_bus [RUNNER...]: RUNNER starts the bus as another user
    mkdir -p "$tmp/bus"
    cat >"$tmp/bus/session-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    : >"$tmp/bus/address"
    # A bus started as another user writes its address and socket as that user, the owner of HOME.
    [[ $# -gt 0 ]] && chown --reference="$HOME" "$tmp/bus" "$tmp/bus/address"
    "$@" dbus-daemon --config-file="$tmp/bus/session-bus.conf" --nofork --nopidfile --print-address=3 \
        3>"$tmp/bus/address" >"$tmp/dbus.log" 2>&1 &
    dbus_pid=$!
    started+=("$dbus_pid")
    bus_address_written() { [[ -s "$tmp/bus/address" ]] || ! alive "$dbus_pid"; }
    wait_for 10 bus_address_written
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/bus/address")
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
app=
exe=
log=
ini=
e2e_program_folder() {
    app=$tmp/app
    mkdir -p "$app"
    cp "$binary" "$app/tarvonel"
    exe=$app/tarvonel
    log=$app/logo.txt
    ini=$app/PROC.INI
    cd "$app" || exit 1
}
# How many process-list refreshes the log holds.
refresh_lines() { iconv -f GB18030 -t UTF-8 "$log" 2>/dev/null | grep -c ' 刷新进程\.\.\.' || true; }

# The program in the folder above, its output in $tmp/tarvonel-NAME.log: sets program_pid.
program_pid=
start_program() { # start_program NAME
    "$exe" >"$tmp/tarvonel-$1.log" 2>&1 &
    program_pid=$!
    started+=("$program_pid")
}
end_program() { # SIGTERM, then a bounded wait; exit_status is the status it ended with
    kill -TERM "$program_pid" 2>/dev/null
    await_exit "$program_pid" 20 || stop_pid "$program_pid"
}

# ---- window managers and tray hosts -----------------------------------------------------------
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# ready_or_stop WHAT LOG COMMAND...: WHAT is so once COMMAND succeeds (within 20 s); else the run
# shows LOG and stops, since nothing after it could be told.
ready_or_stop() {
    local what=$1 log=$2
    shift 2
    if wait_for 20 "$@"; then
        pass "$what"
    else
        cat "$log"
        echo "FAIL: not so after 20 s: $what"
        exit 1
    fi
}
e2e_start_openbox() { # openbox with its default key bindings (Super+D shows the desktop)
    openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    started+=("$!")
    ready_or_stop "openbox manages the windows" "$tmp/openbox.log" window_manager_runs
}

# xfce4-panel asks on its first start which layout to take; a stored one (a task list, a pager and
# the tray, as the default panel has them) keeps it quiet.
e2e_start_xfce() {
    local channels=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channels"
    cp "$e2e_here/xfce4-panel.xml" "$channels/"
    /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$tmp/xfconfd.log" 2>&1 &
    started+=("$!")
    xfconf_runs() { gdbus call --session --dest org.xfce.Xfconf --object-path /org/xfce/Xfconf \
        --method org.xfce.Xfconf.ListChannels >/dev/null 2>&1; }
    wait_for 20 xfconf_runs || fail "xfconfd does not answer"
    xfwm4 --compositor=off >"$tmp/xfwm4.log" 2>&1 &
    started+=("$!")
    ready_or_stop "xfwm4 manages the windows" "$tmp/xfwm4.log" window_manager_runs
    xfce4-panel >"$tmp/xfce4-panel.log" 2>&1 &
    started+=("$!")
    ready_or_stop "xfce4-panel's tray is a StatusNotifier host" "$tmp/xfce4-panel.log" host_registered
}
# lxqt-panel reads its layout from panel.conf: a pager, a task bar and the StatusNotifier tray.
e2e_start_lxqt() {
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    printf '%s\n' "panels=panel1" "" "[panel1]" "plugins=desktopswitch,taskbar,statusnotifier" "position=Top" \
        "desktop=0" "" "[desktopswitch]" "type=desktopswitch" "" "[taskbar]" "type=taskbar" "" \
        "[statusnotifier]" "alignment=Right" "type=statusnotifier" >"$XDG_CONFIG_HOME/lxqt/panel.conf"
    lxqt-panel >"$tmp/lxqt-panel.log" 2>&1 &
    started+=("$!")
    ready_or_stop "lxqt-panel's tray is a StatusNotifier host" "$tmp/lxqt-panel.log" host_registered
}

# XEmbed: trayer, and the check of the tray selection's owner (built from tray_owner.c).
e2e_build_tray_owner() {
    if ! "${CC:-cc}" -O1 -o "$tmp/tray_owner" "$e2e_here/tray_owner.c" -lX11 2>"$tmp/tray_owner-build.log"; then
        cat "$tmp/tray_owner-build.log"
        echo "FAIL: cannot build the tray owner check"
        exit 1
    fi
}
tray_owned() { "$tmp/tray_owner" >/dev/null 2>&1; }
tray_free() { "$tmp/tray_owner" >/dev/null 2>&1; [[ $? == 1 ]]; }
trayer_pid=
e2e_start_trayer() { # e2e_start_trayer LOG_NAME: sets trayer_pid; returns 1 when no tray comes up
    trayer --edge top --align right --widthtype request --height 24 --transparent false \
        --SetDockType true --SetPartialStrut true --expand true >"$tmp/$1.log" 2>&1 &
    trayer_pid=$!
    started+=("$trayer_pid")
    wait_for 20 tray_owned && alive "$trayer_pid"
}
# True when the window sits, at any depth, inside a window of trayer.
inside_tray() {
    local window=$1 depth
    for ((depth = 0; depth < 12; depth++)); do
        window=$(parent_of "$window")
        [[ -z "$window" ]] && return 1
        same_window "$window" "$root_window" && return 1
        xprop -id "$window" WM_CLASS 2>/dev/null | grep -qi trayer && return 0
    done
    return 1
}
docked_icon() {
    local window
    for window in $(program_windows); do
        if viewable "$window" && inside_tray "$window"; then
            echo "$window"
            return 0
        fi
    done
    return 1
}

# StatusNotifier: the watcher's view of the items, the program's item found by its owner's pid.
watcher_property() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}
host_registered() { watcher_property IsStatusNotifierHostRegistered | grep -q true; }
watcher_pid=
host_pid=
e2e_start_statusnotifier_host() { # status-notifier-watcher and gtk-sni-tray-standalone
    status-notifier-watcher >"$tmp/watcher.log" 2>&1 &
    watcher_pid=$!
    started+=("$watcher_pid")
    gtk-sni-tray-standalone --bottom >"$tmp/host.log" 2>&1 &
    host_pid=$!
    started+=("$host_pid")
    ready_or_stop "a StatusNotifier watcher and host run on the private bus" "$tmp/host.log" host_registered
}
owner_pid() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null | sed -E 's/.*uint32 ([0-9]+).*/\1/'
}
# The item of program_pid among those the watcher lists: sets item_service, item_path, menu_path.
item_service=
item_path=
menu_path=
item_registered() {
    local entry service path
    for entry in $(watcher_property RegisteredStatusNotifierItems | grep -oE "'[^']+'" | tr -d "'"); do
        if [[ $entry == */* ]]; then
            service=${entry%%/*} path=/${entry#*/}
        else
            service=$entry path=/StatusNotifierItem
        fi
        [[ "$(owner_pid "$service")" == "$program_pid" ]] || continue
        item_service=$service item_path=$path
        menu_path=$(gdbus call --session --dest "$service" --object-path "$path" \
            --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu 2>/dev/null |
            grep -oE "'/[^']*'" | tr -d "'")
        [[ -n "$menu_path" ]] && return 0
    done
    return 1
}
item_gone() { ! item_registered; }
activate_item() { # as a host does on a click; an answer within 5 s or a failure
    gdbus call --session -t 5 --dest "$item_service" --object-path "$item_path" \
        --method org.kde.StatusNotifierItem.Activate -- 0 0 >/dev/null 2>>"$tmp/gdbus.log"
}

# ---- helpers on windows ------------------------------------------------------------------------
program_windows() { xdotool search --class '^tarvonel$' 2>/dev/null; }
# Each takes a window id; without one xwininfo and xprop would wait for a click on a window.
parent_of() { [[ -n "$1" ]] && xwininfo -tree -id "$1" 2>/dev/null | awk '/Parent window id:/ {print $4}'; }
viewable() { [[ -n "$1" ]] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
same_window() { [[ $(($1)) == $(($2)) ]]; }
# A viewable window of the program placed directly on the root window: the main window or a box.
shown_top_level() {
    local window
    for window in $(program_windows); do
        if viewable "$window" && same_window "$(parent_of "$window")" "$root_window"; then
            echo "$window"
            return 0
        fi
    done
    return 1
}
describe_windows() {
    local window
    for window in $(program_windows); do
        note "window $window \"$(xdotool getwindowname "$window" 2>/dev/null)\"" \
            "$(xwininfo -id "$window" 2>/dev/null | awk '/Map State:/ {print $3} /geometry/ {print $2}' | tr '\n' ' ')"
    done
}
window_state() { [[ -n "$1" ]] && xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'; }
window_name() { [[ -n "$1" ]] && xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
size_of() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
# The size hints say "cannot be resized": the smallest and the largest size are the same.
fixed_size() {
    local hints minimum maximum
    hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
    minimum=$(sed -n 's/.*program specified minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
    maximum=$(sed -n 's/.*program specified maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
    [[ -n "$minimum" && "$minimum" == "$maximum" ]]
}
# The Motif hints, which window managers read for their buttons, offer no maximising: neither the
# function (0x10) nor the decoration (0x40), both fields being given (flags 0x3).
no_maximise() {
    local hints flags functions decorations
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = //p')
    IFS=', ' read -r flags functions decorations _ <<<"$hints"
    [[ -n "$decorations" ]] && (((flags & 0x3) == 0x3 && (functions & 0x11) == 0 && (decorations & 0x41) == 0))
}
keys() { # keys KEY...: typed into the focused window, one at a time, as a person would
    local key
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.4
    done
}
screenshot() { # screenshot FILE [window]
    if import -window "${2:-root}" "$1" 2>>"$tmp/screenshots.log"; then
        note "screenshot $1"
    else
        fail "screenshot $1"
    fi
}

e2e_summary() { # e2e_summary NAME
    echo "$1: $passed passed, $failed failed"
    ((failed == 0))
}
