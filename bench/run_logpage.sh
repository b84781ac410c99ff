#!/usr/bin/env bash
# What opening the log page costs in memory, from outside: the real program on its own Xvfb with no
# tray (so its window is shown, on the process page), a 50 MB log; VmRSS read after
# TARVONEL_IDLE_SECONDS (15), the log page then opened from the menu as a user would (Alt+M, L),
# VmRSS read again after as long. Three runs each with the 50 MB log and with an empty one, the
# median growths printed: the difference is what the log itself costs on the page.
#   bench/run_logpage.sh <folder of the benchmark programs, or the build folder>
set -euo pipefail
(($# >= 1)) || { sed -n '2,6p' "${BASH_SOURCE[0]}" >&2; exit 2; }
folder=$(cd "$1" && pwd)
binary=$folder/tarvonel
[[ -x $binary ]] || binary=$(dirname "$folder")/tarvonel
[[ -x $binary ]] || { echo "run_logpage.sh: no program at $binary (build it first)" >&2; exit 1; }
for tool in Xvfb dbus-daemon xdotool iconv; do
    command -v "$tool" >/dev/null || { echo "run_logpage.sh: $tool is missing (scripts/setup-debian.sh)" >&2; exit 1; }
done
seconds=${TARVONEL_IDLE_SECONDS:-15}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

awk -v lines=$((50 * 1024 * 1024 / 92)) 'BEGIN { printf "---tarvonel日志文档---\r\n\r\n"
    for (i = 0; i < lines; i++)
        printf "2026年1月5日 8:00:17 拷贝文件〖/mnt/共享/发布/客户端%d.bin〗到〖/home/用户/程序〗成功！\r\n", i }' |
    iconv -f UTF-8 -t GB18030 >"$work/large-log"

rss() { awk '/^VmRSS:/ { r = $2 } /^RssAnon:/ { a = $2 } END { print r, a }' "/proc/$1/status"; }
one_run() { # one_run NAME LOG
    local run=$work/program-$1 window before after
    mkdir -p "$run"
    cp "$binary" "$run/tarvonel"
    cp "$2" "$run/logo.txt"
    (cd "$run" && exec ./tarvonel) >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 150); do
        window=$(xdotool search --pid "$pid" --onlyvisible --name '^tarvonel$' 2>/dev/null | head -n1 || true)
        [[ -z $window ]] || break
        sleep 0.2
    done
    [[ -n $window ]] || { echo "run_logpage.sh: the window is not shown" >&2; exit 1; }
    sleep "$seconds"
    read -r before anon_before < <(rss "$pid")
    xdotool windowfocus --sync "$window" key --clearmodifiers alt+m sleep 0.5 key l
    sleep "$seconds"
    read -r after anon_after < <(rss "$pid")
    echo "$((after - before)) $before $after $((anon_after - anon_before))" >>"$work/growth-$3"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$run"
}
printf '%s\r\n' "---tarvonel日志文档---" "" | iconv -f UTF-8 -t GB18030 >"$work/empty-log"
for run in 1 2 3; do one_run "large-$run" "$work/large-log" large; done
for run in 1 2 3; do one_run "empty-$run" "$work/empty-log" empty; done

read -r growth before after anon < <(sort -n "$work/growth-large" | sed -n 2p)
read -r empty_growth _ _ empty_anon < <(sort -n "$work/growth-empty" | sed -n 2p)
verdict=$(awk -v k="$((growth - empty_growth))" 'BEGIN { print (k <= 4096) ? "met" : "NOT met" }')
printf 'Log page opened, window shown (VmRSS, median of 3): on a %.0f MB log %s -> %s kB, %+d kB (%+d kB of it anonymous);\n' \
    "$(awk -v b="$(stat -c %s "$work/large-log")" 'BEGIN { print b / 1048576 }')" "$before" "$after" "$growth" "$anon"
printf '  on an empty log %+d kB (%+d kB anonymous): the page itself, its font and paint; what the log adds %+d kB (target <= 4 MB: %s)\n' \
    "$empty_growth" "$empty_anon" "$((growth - empty_growth))" "$verdict"
printf '  growth in each run: %s kB (50 MB log), %s kB (empty log)\n' "$(cut -d' ' -f1 "$work/growth-large" | sort -n | paste -sd' ')" \
    "$(cut -d' ' -f1 "$work/growth-empty" | sort -n | paste -sd' ')"
