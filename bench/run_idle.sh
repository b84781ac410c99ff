#!/usr/bin/env bash
# Resident memory of the real program idling in a real tray: its own Xvfb, a private session bus,
# the trayer tray host, a fresh program folder and home; read after TARVONEL_IDLE_SECONDS (30) with
# the window hidden, three runs with an empty log and three with a 50 MB one, the medians printed
# with the largest mappings of the last run; three runs on guard: the 50 MB log and a PROC.INI whose
# monitor timer is on (1 s; rows that keep two programs running and two absent); beside them, three
# runs of the smallest Qt tray program (bench/idle_tray_minimal), the floor of any Qt Widgets
# program in a tray.
#   bench/run_idle.sh <folder of the benchmark programs, or the build folder>
set -euo pipefail
# A step that fails ends the script: it says where, so a run is never silently without figures.
trap 'echo "run_idle.sh: stopped at line $LINENO (exit $?)" >&2' ERR
(($# >= 1)) || { sed -n '2,9p' "${BASH_SOURCE[0]}" >&2; exit 2; }
folder=$(cd "$1" && pwd)
binary=$folder/tarvonel
[[ -x $binary ]] || binary=$(dirname "$folder")/tarvonel
if [[ ! -x $binary ]]; then
    echo "run_idle.sh: no program at $binary (build it first)" >&2
    exit 1
fi
minimal=$folder/idle_tray_minimal
[[ -x $minimal ]] || minimal=$folder/bench/idle_tray_minimal
sleeper=$folder/tarvonel_sleeper
[[ -x $sleeper ]] || sleeper=$folder/bench/tarvonel_sleeper
[[ -x $sleeper ]] || sleeper=$folder/tests/tarvonel_sleeper
[[ -x $sleeper ]] || sleeper=$(dirname "$folder")/tests/tarvonel_sleeper
if [[ ! -x $sleeper ]]; then
    echo "run_idle.sh: no tarvonel_sleeper beside the benchmarks (build them first)" >&2
    exit 1
fi
for tool in Xvfb trayer dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "run_idle.sh: $tool is missing (scripts/setup-debian.sh)" >&2; exit 1; }
done
seconds=${TARVONEL_IDLE_SECONDS:-30}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    end_watched
    wait 2>/dev/null || true
    rm -rf "$work"
}
# The programs the monitor started: they die with the program, and are ended here in case.
end_watched() {
    local pid
    for pid in $(pgrep -f "^$work/watched/" || true); do kill -KILL "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
# The real X server and its tray, whatever platform the caller had chosen for Qt.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=xcb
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
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 1

# A realistic log of about `size` bytes in code page 936, CR LF ended.
make_log() { # make_log FILE BYTES
    awk -v lines=$(($2 / 84)) 'BEGIN { printf "---tarvonel日志文档---\r\n\r\n"
        for (i = 0; i < lines; i++)
            printf "2026年1月5日 8:00:17 拷贝文件〖/mnt/共享/发布/客户端%d.bin〗到〖/home/用户/程序〗成功！\r\n", i }' |
        iconv -f UTF-8 -t GB18030 >"$1"
}
make_log "$work/large-log" $((50 * 1024 * 1024))

# On guard: the monitor's timer on at 1 s, two rows starting programs that are absent (running
# from the first pass on), two rows ending programs that never run. Names of this run's own.
mkdir -p "$work/watched"
tag=idle$$
{
    printf '%s\r\n' "[Control]" "SetTime=1" "Time=1" "AppNum=4"
    for i in 0 1; do
        cp "$sleeper" "$work/watched/$tag-kept-$i"
        printf '%s\r\n' "App$i=$work/watched/$tag-kept-$i" "Text$i=守护 $i" "Option$i=0" \
            "App$((i + 2))=$work/watched/$tag-absent-$i" "Text$((i + 2))=禁止 $i" "Option$((i + 2))=1"
    done
} | iconv -f UTF-8 -t GB18030 >"$work/guard.ini"

one_run() { # one_run NAME [LOG [FIGURES [PROGRAM [SETTINGS]]]]
    local run=$work/program-$1
    mkdir -p "$run"
    cp "${4:-$binary}" "$run/tarvonel"
    [[ -z ${2:-} ]] || cp "$2" "$run/logo.txt"
    [[ -z ${5:-} ]] || cp "$5" "$run/PROC.INI"
    (cd "$run" && exec ./tarvonel) >/dev/null 2>&1 &
    local pid=$!
    sleep "$seconds"
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" >>"$work/rss-${3:-empty}"
    [[ -n ${4:-}${5:-} ]] || awk '/^[0-9a-f]+-/ { name = $6 } /^Rss:/ { rss[name == "" ? "[anonymous]" : name] += $2 }
         END { for (n in rss) printf "%d %s\n", rss[n], n }' "/proc/$pid/smaps" | sort -rn | head -6 >"$work/largest"
    if [[ -n ${5:-} ]]; then
        # The guard's figure counts only when the monitor kept its programs running.
        local kept
        kept=$(pgrep -fc "^$work/watched/$tag-kept-" || true)
        ((kept == 2)) || { echo "run_idle.sh: the monitor kept $kept of 2 programs running in run $1" >&2; exit 1; }
    fi
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    end_watched
    rm -rf "$run"
}
for run in 1 2 3; do one_run "empty-$run"; done
for run in 1 2 3; do one_run "large-$run" "$work/large-log" large; done
for run in 1 2 3; do one_run "guard-$run" "$work/large-log" guard "" "$work/guard.ini"; done
if [[ -x $minimal ]]; then
    for run in 1 2 3; do one_run "minimal-$run" "" minimal "$minimal"; done
fi

median() { sort -n "$1" | sed -n 2p; }
empty=$(median "$work/rss-empty")
large=$(median "$work/rss-large")
guard=$(median "$work/rss-guard")
# In kB as the system reports it; 35 MB = 35,840 kB.
verdict() { awk -v k="$1" 'BEGIN { print (k <= 35840) ? "met" : "NOT met" }'; }
verdict=$(verdict "$large")
printf 'Idle in the tray after %s s, window hidden (VmRSS, median of 3): %s kB with an empty log, %s kB with a 50 MB log\n' \
    "$seconds" "$empty" "$large"
printf '  with the 50 MB log %+d kB against the empty one; target <= 35 MB (35840 kB) with the 50 MB log: %s; runs %s / %s kB\n' \
    $((large - empty)) "$verdict" "$(sort -n "$work/rss-empty" | paste -sd' ')" "$(sort -n "$work/rss-large" | paste -sd' ')"
printf '  on guard (the 50 MB log, the monitor timer on at 1 s over 4 rows, 2 programs kept running), median of 3: %s kB; target <= 35 MB (35840 kB): %s; runs %s kB\n' \
    "$guard" "$(verdict "$guard")" "$(sort -n "$work/rss-guard" | paste -sd' ')"
if [[ -s $work/rss-minimal ]]; then
    floor=$(median "$work/rss-minimal")
    printf '  the smallest Qt tray program (bench/idle_tray_minimal, same display and tray, median of 3): %s kB; the program %+d kB above it\n' \
        "$floor" $((large - floor))
fi
printf '  largest: %s\n' "$(awk '{ printf "%s%s %.1f MB", (NR > 1 ? ", " : ""), $2, $1 / 1024 }' "$work/largest")"
