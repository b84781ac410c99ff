#!/usr/bin/env bash
# The installed program as a user meets it: what the build installs, put into a staging root, run
# by a user other than root under a private Xvfb and session bus, without a tray.
#   tests/e2e/run_installed_session.sh <build dir> <sleeper binary> [install|package]
#     install  (default) cmake --install into the staging root
#     package  the Debian package that cpack makes, checked, then unpacked into the staging root
# When run as root, the program runs as the user nobody (setpriv). Screenshots and logs go to
# $TARVONEL_E2E_ARTIFACTS (default: <build dir>/e2e-artifacts/installed-<mode>). Never uses the
# caller's display or session bus; ends every process it started and every program it had started.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-}
sleeper=${2:-}
mode=${3:-install}
if [[ ! -f "$build/CMakeCache.txt" || ! -x "$sleeper" || ! "$mode" =~ ^(install|package)$ ]]; then
    echo "FAIL: usage: $0 <build dir> <sleeper binary> [install|package]"
    exit 2
fi
build=$(cd "$build" && pwd)
artifacts=${TARVONEL_E2E_ARTIFACTS:-$build/e2e-artifacts/installed-$mode}
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.log "$artifacts"/*.txt "$artifacts"/PROC.INI "$artifacts"/*.deb

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=$(sed -n 's/^TARVONEL_APP_ID:STRING=//p' "$build/CMakeCache.txt")
revision=$(sed -n 's/^TARVONEL_DEBIAN_REVISION:STRING=//p' "$build/CMakeCache.txt")

# shellcheck source=session_lib.sh
source "$here/session_lib.sh"
e2e_begin 280


e2e_private_environment
export XDG_STATE_HOME=$HOME/.local/state
config_folder=$XDG_CONFIG_HOME/tarvonel
state_folder=$XDG_STATE_HOME/tarvonel
artifact_files=("$state_folder/logo.txt" "$config_folder/PROC.INI")
e2e_require Xvfb xauth xdotool xwininfo xprop import identify convert compare iconv dbus-daemon setpriv cmake \
    desktop-file-validate appstreamcli man
[[ $mode == package ]] && e2e_require cpack dpkg-deb

# ---- the user who runs it ----------------------------------------------------------------------
if ((EUID == 0)); then
    user=nobody
    user_id=$(id -u "$user")
    group_id=$(id -g "$user")
    # A prefix, not a function: a program started in the background through it is the very
    # process whose pid $! gives, so signals reach it.
    as_user=(setpriv --reuid="$user_id" --regid="$group_id" --clear-groups --)
    chmod 755 "$tmp"
    chown -R "$user_id:$group_id" "$HOME" "$XDG_RUNTIME_DIR"
else
    user=$(id -un)
    as_user=()
fi
note "the program runs as $user"

# ---- what the build installs, in a staging root ------------------------------------------------
root=$tmp/root
if [[ $mode == install ]]; then
    if DESTDIR=$root cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
        pass "cmake --install puts the program into a staging root"
    else
        cat "$tmp/install.log"
        echo "FAIL: cmake --install failed"
        exit 1
    fi
else
    if (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1); then
        pass "cpack -G DEB makes a package"
    else
        cat "$tmp/cpack.log"
        echo "FAIL: cpack failed"
        exit 1
    fi
    deb=$(ls "$tmp"/package/*.deb 2>/dev/null | head -n1)
    cp "$deb" "$artifacts/"
    depends=$(dpkg-deb -f "$deb" Depends)
    note "Depends: $depends"
    check "the package is tarvonel $version-$revision" \
        test "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" = "tarvonel $version-$revision"
    check "the package suggests a viewer of the compiled help" test "$(dpkg-deb -f "$deb" Suggests)" = "xchm | kchmviewer"
    for needed in qt6-translations-l10n libqt6widgets6 libqt6printsupport6 libsodium23 libc6 fonts-noto-cjk; do
        check "the package depends on $needed" grep -q "\b$needed\b" <<<"$depends"
    done
    dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/package-files.txt"
    cp "$tmp/package-files.txt" "$artifacts/"
    check "the package holds nothing outside /usr" test -z "$(grep -v '^\./usr/\|^\./$' "$tmp/package-files.txt")"
    dpkg-deb -x "$deb" "$root"
fi

exe=$root/usr/bin/tarvonel
data=$root/usr/share
check "the program is in bin/" test -x "$exe"
for file in tarvonel/ProcHelp.chm tarvonel/help/index.htm tarvonel/help/processes.htm \
    "applications/$app_id.desktop" "metainfo/$app_id.metainfo.xml" man/man1/tarvonel.1.gz \
    doc/tarvonel/copyright doc/tarvonel/changelog.Debian.gz \
    icons/hicolor/scalable/apps/tarvonel.svg; do
    check "share/$file is installed" test -s "$data/$file"
done
check "nothing but the program is in bin/" test "$(ls "$root/usr/bin")" = tarvonel
for size in 16 22 24 32 48 64 128 256; do
    icon=$data/icons/hicolor/${size}x$size/apps/tarvonel.png
    check "the ${size} px icon is ${size}x$size" test "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x$size"
done
check "the scalable icon is an SVG" grep -q '<svg' "$data/icons/hicolor/scalable/apps/tarvonel.svg"
convert "$data/icons/hicolor/16x16/apps/tarvonel.png" "$data/icons/hicolor/48x48/apps/tarvonel.png" \
    "$data/icons/hicolor/256x256/apps/tarvonel.png" -background none -gravity center +append "$artifacts/icons.png"

desktop=$data/applications/$app_id.desktop
valid_desktop_file "$desktop" "$app_id.desktop"
check "the launcher is the only one" test "$(ls "$data/applications")" = "$app_id.desktop"
check "the metainfo launches $app_id.desktop" \
    grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$data/metainfo/$app_id.metainfo.xml"
for line in "Exec=tarvonel" "Icon=tarvonel" "Name=Tarvonel" "Terminal=false" "StartupWMClass=tarvonel"; do
    check "$app_id.desktop has $line" grep -qx "$line" "$desktop"
done
for key in "Name\[zh_CN\]" "Comment" "Comment\[zh_CN\]" "Categories" "Keywords"; do
    check "$app_id.desktop has ${key//\\/}" grep -q "^$key=." "$desktop"
done
if appstreamcli validate --no-net "$data/metainfo/$app_id.metainfo.xml" >"$tmp/appstream.log" 2>&1; then
    pass "appstreamcli validate --no-net passes the metainfo"
else
    fail "appstreamcli validate: $(cat "$tmp/appstream.log")"
fi
check "the metainfo has its Chinese summary" grep -q '<summary xml:lang="zh-CN">' "$data/metainfo/$app_id.metainfo.xml"
if MANWIDTH=100 man --warnings -l "$data/man/man1/tarvonel.1.gz" >"$tmp/man.txt" 2>"$tmp/man-warnings.log" &&
    [[ ! -s "$tmp/man-warnings.log" ]]; then
    pass "man -l shows the page without a warning"
else
    fail "man -l: $(cat "$tmp/man-warnings.log")"
fi
cp "$tmp/man.txt" "$artifacts/man.txt"
for word in "--version" "XDG_CONFIG_HOME/tarvonel/PROC.INI" "XDG_STATE_HOME/tarvonel/logo.txt" "Wayland"; do
    check "the man page tells of $word" grep -qF -- "$word" "$tmp/man.txt"
done

# --help and --version answer without a display and touch nothing.
"${as_user[@]}" env -u DISPLAY "$exe" --help >"$tmp/help.txt" 2>&1
check "--help ends with status 0 (got $?)" test $? = 0
"${as_user[@]}" env -u DISPLAY "$exe" --version >"$tmp/version.txt" 2>&1
check "--version ends with status 0" test $? = 0
cp "$tmp/help.txt" "$tmp/version.txt" "$artifacts/"
check "--help tells the usage and both options" \
    bash -c 'grep -q "^用法: tarvonel" "$1" && grep -q -- "--help" "$1" && grep -q -- "--version" "$1"' _ "$tmp/help.txt"
check "--version prints \"tarvonel $version\"" test "$(head -n1 "$tmp/version.txt")" = "tarvonel $version"
check "--help and --version leave no settings and no log" test ! -e "$config_folder" -a ! -e "$state_folder"

# ---- the user's session: X, a bus, no tray -----------------------------------------------------
e2e_start_xvfb
if ((EUID == 0)); then
    cp "$XAUTHORITY" "$HOME/.Xauthority"
    chown "$user_id:$group_id" "$HOME/.Xauthority"
    export XAUTHORITY=$HOME/.Xauthority
fi
e2e_start_session_bus "${as_user[@]}"

# Two programs to watch and two sources to update, with labels that reach below the line.
watched=$HOME/bin/watched-one
watched_two=$HOME/bin/watched-two
mkdir -p "$HOME/bin" "$HOME/copies" "$config_folder"
cp "$sleeper" "$watched"
cp "$sleeper" "$watched_two"
chmod 755 "$watched" "$watched_two"
printf '%s\r\n' "[Process]" "SetTime=0" "Time=10" "[Control]" "SetTime=1" "Time=1" "AppNum=2" "Start=0" \
    "App0=$watched" "Text0=看门程序 gjpqy" "Option0=0" "App1=$watched_two" "Text1=第二个 Typing" "Option1=0" \
    "[Program]" "Remind=0" "Run=0" "SetTime=0" "Time=10" "AppNum=2" \
    "AppS0=$watched" "AppD0=$HOME/copies/" "Text0=更新程序 gjpqy" \
    "AppS1=$watched_two" "AppD1=$HOME/copies/" "Text1=第二个 Jumpy" |
    iconv -f UTF-8 -t GB18030 >"$config_folder/PROC.INI"
((EUID == 0)) && chown -R "$user_id:$group_id" "$HOME"

pids_running() { # pids_running PATH: the processes whose executable is PATH
    local entry
    for entry in /proc/[0-9]*; do
        [[ "$(readlink "$entry/exe" 2>/dev/null)" == "$1" ]] && echo "${entry#/proc/}"
    done
}
# The programs the monitor started live on after the program; they are ended with the run.
before_cleanup() { end_watched_programs; }
end_watched_programs() {
    local pid
    for pid in $(pids_running "$watched") $(pids_running "$watched_two"); do
        kill -TERM "$pid" 2>/dev/null
    done
}
running() { [[ -n "$(pids_running "$1")" ]]; }
log_text() { iconv -f GB18030 -t UTF-8 "$state_folder/logo.txt" 2>/dev/null | tr -d '\r'; }
log_has() { log_text | grep -qF -- "$1"; }
count_in_log() { log_text | grep -cF -- "$1" || true; }
window_named() { # window_named CAPTION: a viewable window of the program with exactly this caption
    local window
    for window in $(program_windows); do
        viewable "$window" && [[ "$(window_name "$window")" == "$1" ]] && echo "$window" && return 0
    done
    return 1
}
stays_on_top() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE; }
main_window_on_top() { main_window=$(window_named tarvonel) && stays_on_top "$main_window"; }

# check_box CAPTION PICTURE KEY [SIZE]: a window of exactly this caption came up; a box (not the
# file dialog) cannot be resized or maximised (and has SIZE); its picture is kept; KEY answers it.
check_box() {
    local caption=$1 picture=$2 key=$3 size=${4:-} box
    if wait_for 10 window_named "$caption" >/dev/null && box=$(window_named "$caption"); then
        pass "a window captioned exactly \"$caption\" comes up"
        if [[ $picture != file-dialog ]]; then
            check "\"$caption\" cannot be resized" fixed_size "$box"
            check "\"$caption\" offers no maximising" no_maximise "$box"
        fi
        [[ -n "$size" ]] && check "\"$caption\" is $size" test "$(size_of "$box")" = "$size"
        screenshot "$artifacts/$picture.png" "$box"
        xdotool windowfocus --sync "$box" 2>/dev/null
        keys "$key"
    else
        fail "no box captioned exactly \"$caption\""
        describe_windows
    fi
}
valid_desktop_file() { # valid_desktop_file FILE DESCRIPTION
    if desktop-file-validate "$1" >"$tmp/desktop-file-validate.log" 2>&1 && [[ ! -s "$tmp/desktop-file-validate.log" ]]; then
        pass "desktop-file-validate finds nothing to say about $2"
    else
        fail "desktop-file-validate on $2: $(cat "$tmp/desktop-file-validate.log")"
    fi
}

start_program() { # start_program NAME: sets program_pid and main_window
    "${as_user[@]}" "$exe" >"$tmp/tarvonel-$1.log" 2>&1 &
    program_pid=$!
    started+=("$program_pid")
    main_window=
    window_up() { alive "$program_pid" && main_window=$(window_named tarvonel) && [[ -n "$main_window" ]]; }
    if wait_for 30 window_up; then
        pass "the installed program shows its window at start ($1, no tray)"
        sleep 1
        xdotool windowfocus --sync "$main_window" 2>/dev/null
        return 0
    fi
    fail "the installed program shows no window within 30 s ($1)"
    describe_windows
    cat "$tmp/tarvonel-$1.log"
    return 1
}
end_program() { sigterm_ends "$program_pid" "the installed program ($1 run)"; }

# ---- first run ---------------------------------------------------------------------------------
if start_program first; then
    check "the main window's caption is exactly \"tarvonel\"" test "$(window_name "$main_window")" = tarvonel
    # The launcher's StartupWMClass is the class of the window (WM_CLASS: instance, then class).
    check "the main window's class is the launcher's StartupWMClass" \
        test "$(xprop -id "$main_window" WM_CLASS 2>/dev/null | sed 's/.*", "//; s/"$//')" = \
        "$(sed -n 's/^StartupWMClass=//p' "$desktop")"
    check "the main window cannot be resized" fixed_size "$main_window"
    check "the main window offers no maximising" no_maximise "$main_window"
    note "main window $(size_of "$main_window")"
    screenshot "$artifacts/process-page.png" "$main_window"
    check "the log is in \$XDG_STATE_HOME/tarvonel/logo.txt" test -s "$state_folder/logo.txt"
    check "the start shown for want of a tray refreshed the process list" log_has " 刷新进程..."
    if wait_for 20 running "$watched" && wait_for 10 running "$watched_two"; then
        pass "the monitor started both absent programs"
    else
        fail "the monitor did not start the absent programs"
    fi
    check "the log tells the start of $watched" wait_for 10 log_has " 运行程序〖$watched〗。"

    # The long hint of a chosen process must not move the page: the row of buttons below the
    # lists stays where it was.
    xdotool mousemove --window "$main_window" 60 92 click 1
    sleep 0.5
    xdotool mousemove --window "$main_window" 300 38
    sleep 0.5
    screenshot "$tmp/no-hint.png" "$main_window"
    xdotool mousemove --window "$main_window" 60 120
    sleep 1
    screenshot "$artifacts/process-page-long-hint.png" "$main_window"
    differing=$(compare -metric AE -crop 535x40+0+330 "$tmp/no-hint.png" "$artifacts/process-page-long-hint.png" null: 2>&1)
    check "the long hint leaves the page where it was (pixels that differ: $differing)" test "$differing" = 0
    differing=$(compare -metric AE -crop 535x22+0+$(($(size_of "$main_window" | cut -dx -f2) - 22)) \
        "$tmp/no-hint.png" "$artifacts/process-page-long-hint.png" null: 2>&1)
    check "the status bar shows the hint (pixels that differ: $differing)" test "$differing" != 0

    xdotool mousemove --window "$main_window" 300 38
    keys alt+m c
    screenshot "$artifacts/monitor-page.png" "$main_window"
    # The browse button opens Qt's own file dialog, in Chinese.
    xdotool mousemove --window "$main_window" 508 77 click 1
    check_box "打开" file-dialog Escape
    xdotool windowfocus --sync "$main_window" 2>/dev/null
    keys alt+m a
    screenshot "$artifacts/program-page.png" "$main_window"
    keys alt+m l
    screenshot "$artifacts/log-page.png" "$main_window"
    keys alt+s s
    screenshot "$artifacts/settings-page.png" "$main_window"

    # Captions as the window manager reads them, and boxes that cannot be resized.
    # Back on a page without an access key of its own on T (the settings page has one).
    keys alt+m p
    keys alt+h a
    check_box "关于 Tarvonel" about Return 265x116
    xdotool windowfocus --sync "$main_window" 2>/dev/null
    keys alt+t c
    check_box "注意" question-box Escape
    xdotool windowfocus --sync "$main_window" 2>/dev/null

    # Two settings changed in the window: stay on top, and start with the session. Qt makes the
    # window anew when its stacking changes: it is looked up again.
    keys alt+s t
    check "总在最顶 puts the window above the others" wait_for 5 main_window_on_top
    xdotool windowfocus --sync "$main_window" 2>/dev/null
    keys alt+s r
    end_program first
fi

check "PROC.INI is in \$XDG_CONFIG_HOME/tarvonel" test -s "$config_folder/PROC.INI"
check "nothing is written beside the installed program" test "$(ls "$root/usr/bin")" = tarvonel
check "the log's folder is the program's, private to the user" test "$(stat -c '%U %a' "$state_folder")" = "$user 700"
check "PROC.INI is the user's" test "$(stat -c '%U' "$config_folder/PROC.INI")" = "$user"
iconv -f GB18030 -t UTF-8 "$config_folder/PROC.INI" 2>/dev/null | tr -d '\r' >"$tmp/ini.utf8"
for line in "Top=1" "Start=1" "AppNum=2" "App0=$watched" "App1=$watched_two" "Text0=看门程序 gjpqy" "AppS1=$watched_two" \
    "SetTime=1"; do
    check "PROC.INI keeps $line" grep -qxF -- "$line" "$tmp/ini.utf8"
done
autostart=$XDG_CONFIG_HOME/autostart/tarvonel.desktop
check "the autostart entry starts the installed program" grep -qxF "Exec=\"$exe\"" "$autostart"
valid_desktop_file "$autostart" "the autostart entry"

# ---- second run: the settings came back ----------------------------------------------------------
if start_program second; then
    check "the stored stay-on-top holds from the start" wait_for 5 main_window_on_top
    screenshot "$artifacts/second-start.png" "$main_window"
    end_program second
fi
check "the log holds both runs" test "$(count_in_log " 启动〖tarvonel〗。") $(count_in_log " 关闭〖tarvonel〗。")" = "2 2"
check "the log begins with its header" test "$(log_text | head -n1)" = "---tarvonel日志文档---"

echo "screenshots and logs: $artifacts"
e2e_summary "e2e_installed_$mode"
