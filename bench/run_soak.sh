#!/usr/bin/env bash
# The soak: the real program under a steady load for hours, its resident memory sampled every 10 s.
#   bench/run_soak.sh <build-dir> [seconds (default 7200)] [results folder (default <build-dir>/soak)]
# The load, in each copy: 20 monitor rows (10 programs, each started by a row in mode "0" and ended
# by the next row in mode "1"), 20 update rows whose sources are touched every 5 s, and the process
# list's timed refresh; every timer at 1 s. Two copies run at once, each with its own Xvfb, session
# bus, HOME and XDG folders: "shown" (no tray: the window is shown) and "tray" (trayer: the window
# hidden in the tray). TARVONEL_SOAK_HEAP=1 adds a third copy like "tray" with heaptrack attached
# at 10 min and the program killed at the end, so heaptrack's "leaked" is what was allocated
# between those two points and still held: the heap diff.
# Writes <mode>.csv (seconds, RSS kB, anonymous RSS kB, descriptors, threads, log bytes), soak.png,
# summary.txt (the slope after 10 min and the end against 10 min, with their targets).
# Never part of the tests or CI: it runs for hours. Needs gnuplot (scripts/packages/bench.txt).
set -euo pipefail
(($# >= 1)) || { sed -n '2,13p' "${BASH_SOURCE[0]}" >&2; exit 2; }
build=$(cd "$1" && pwd)
duration=${2:-7200}
results=${3:-$build/soak}
binary=$build/tarvonel
sleeper=$build/tests/tarvonel_sleeper
[[ -x $sleeper ]] || sleeper=$build/bench/tarvonel_sleeper
for file in "$binary" "$sleeper"; do
    [[ -x $file ]] || { echo "run_soak.sh: no $file (build first)" >&2; exit 1; }
done
for tool in Xvfb xauth trayer dbus-daemon gnuplot; do
    command -v "$tool" >/dev/null || { echo "run_soak.sh: $tool is missing (scripts/setup-debian.sh)" >&2; exit 1; }
done
heap=${TARVONEL_SOAK_HEAP:-0}
heap_from=${TARVONEL_SOAK_HEAP_FROM:-600} # seconds
((heap == 0)) || command -v heaptrack >/dev/null || { echo "run_soak.sh: heaptrack is missing" >&2; exit 1; }
mkdir -p "$results"
results=$(cd "$results" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvonel-soak.XXXXXX")
pids=()
kept=0
cleanup() {
    local root
    for root in "$work"/*/; do [[ -e $root/program.pid ]] && end_copy "$(basename "$root")"; done
    wait 2>/dev/null || true
    if ((kept)); then echo "run_soak.sh: a copy ended early; its folders are kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# One copy: its environment, display, bus, optional tray, program folder and settings.
start_copy() { # start_copy MODE: sets program_pid
    local mode=$1 root=$work/$1 i
    mkdir -p "$root/home" "$root/run" "$root/app" "$root/watched" "$root/sources" "$root/copies"
    chmod 700 "$root/run" "$root/home"
    (
        unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XDG_CURRENT_DESKTOP \
            QT_QPA_PLATFORMTHEME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
        export HOME=$root/home XDG_RUNTIME_DIR=$root/run XDG_CONFIG_HOME=$root/home/.config
        export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb XAUTHORITY=$root/Xauthority
        : >"$XAUTHORITY"
        cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
        xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
        : >"$root/display"
        Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x800x24 3>"$root/display" \
            >"$root/xvfb.log" 2>&1 &
        echo $! >>"$root/pids"
        for _ in $(seq 100); do [[ -s $root/display ]] && break; sleep 0.1; done
        export DISPLAY=:$(tr -dc '0-9' <"$root/display")
        xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
        dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$root/bus" >/dev/null 2>&1 &
        echo $! >>"$root/pids"
        for _ in $(seq 100); do [[ -s $root/bus ]] && break; sleep 0.1; done
        export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$root/bus")
        if [[ $mode != shown ]]; then
            trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
            echo $! >>"$root/pids"
            sleep 1
        fi

        # Names of this run's own, so nothing else on the machine matches a row.
        tag=soak$$-$mode
        {
            printf '%s\r\n' "[Process]" "SetTime=1" "Time=1"
            printf '%s\r\n' "[Control]" "SetTime=1" "Time=1" "AppNum=20" "Start=0"
            for ((i = 0; i < 10; i++)); do
                cp "$sleeper" "$root/watched/$tag-$i"
                printf '%s\r\n' "App$((2 * i))=$root/watched/$tag-$i" "Text$((2 * i))=启动 $i" "Option$((2 * i))=0" \
                    "App$((2 * i + 1))=$root/watched/$tag-$i" "Text$((2 * i + 1))=关闭 $i" "Option$((2 * i + 1))=1"
            done
            printf '%s\r\n' "[Program]" "Remind=0" "Run=0" "SetTime=1" "Time=1" "AppNum=20"
            for ((i = 0; i < 20; i++)); do
                head -c $((64 * 1024)) /dev/urandom >"$root/sources/source-$i.bin"
                printf '%s\r\n' "AppS$i=$root/sources/source-$i.bin" "AppD$i=$root/copies/" "Text$i=更新 $i"
            done
        } | iconv -f UTF-8 -t GB18030 >"$root/app/PROC.INI"
        # A name of its own: nothing else on the machine that ends "tarvonel" processes by name
        # (a test, another monitor) reaches the soak's copies.
        cp "$binary" "$root/app/tvsoak-$mode"
        cd "$root/app"
        ulimit -c unlimited 2>/dev/null || true # a crash leaves its core in the program folder
        exec "./tvsoak-$mode" >"$results/$mode-program.log" 2>&1
    ) &
    program_pid=$!
    pids+=("$program_pid")
    echo "$program_pid" >"$root/program.pid"
}

# The programs the monitor started and the helpers of a copy, ended with it.
end_copy() {
    local root=$work/$1 pid
    kill -TERM "$(cat "$root/program.pid")" 2>/dev/null || true
    sleep 2
    for pid in $(tac "$root/pids" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in $(pgrep -f "^$root/watched/" || true); do kill -KILL "$pid" 2>/dev/null || true; done
    rm -f "$root/program.pid"
}

modes=(shown tray)
((heap == 0)) || modes+=(heap)
declare -A pid_of ended
for mode in "${modes[@]}"; do
    start_copy "$mode"
    pid_of[$mode]=$program_pid
    printf 'seconds rss_kB anon_kB descriptors threads log_bytes\n' >"$results/$mode.csv"
done
echo "run_soak.sh: ${modes[*]} for $duration s; samples in $results" >&2

sample() { # sample MODE SECONDS
    local pid=${pid_of[$1]} rss anon fds threads log
    [[ -d /proc/$pid ]] || return 1
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    fds=$(ls "/proc/$pid/fd" | wc -l)
    log=$(stat -c %s "$work/$1/app/logo.txt" 2>/dev/null || echo 0)
    printf '%s %s %s %s %s %s\n' "$2" "$rss" "$anon" "$fds" "$threads" "$log" >>"$results/$1.csv"
}

start=$(date +%s)
heaptrack_pid=
tick=0
while :; do
    now=$(($(date +%s) - start))
    ((now < duration)) || break
    if ((tick % 2 == 0 && now > 0)); then
        for mode in "${modes[@]}"; do
            [[ -z ${ended[$mode]:-} ]] || continue
            if ! sample "$mode" "$now"; then
                # The others go on; this one's status, log and any core are kept.
                status=0
                wait "${pid_of[$mode]}" || status=$?
                ended[$mode]=$now
                kept=1
                echo "run_soak.sh: the $mode copy ended at $now s with status $status" | tee -a "$results/ended.txt" >&2
                tail -c 4000 "$work/$mode/app/logo.txt" | iconv -f GB18030 -t UTF-8 >"$results/$mode-log-tail.txt" 2>/dev/null || true
                ((${#ended[@]} < ${#modes[@]})) || break 2
            fi
        done
    fi
    # New sources every 5 s: each update row copies once after each touch.
    for mode in "${modes[@]}"; do touch "$work/$mode"/sources/*.bin; done
    if ((heap != 0)) && [[ -z $heaptrack_pid ]] && ((now >= heap_from)); then
        heaptrack -o "$results/heaptrack-soak" -p "${pid_of[heap]}" >"$results/heaptrack.log" 2>&1 &
        heaptrack_pid=$!
    fi
    tick=$((tick + 1))
    sleep $((start + tick * 5 - $(date +%s) > 0 ? start + tick * 5 - $(date +%s) : 0))
done

if ((heap != 0)); then
    # Killed, not closed: what heaptrack saw allocated since it attached and still held is the growth.
    kill -KILL "${pid_of[heap]}" 2>/dev/null || true
    for _ in $(seq 120); do kill -0 "$heaptrack_pid" 2>/dev/null || break; sleep 1; done
fi
for mode in "${modes[@]}"; do end_copy "$mode"; done

# Slope after 10 min (least squares, MB/h) and the end against the sample at 10 min.
{
    printf 'Soak of %s s, RSS every 10 s; targets: slope after 10 min <= 1 MB/h, end <= 10 min + 5 MB\n' "$duration"
    for mode in shown tray; do
        awk -v mode="$mode" 'NR > 1 {
                if (first == "") first = $2
                if ($1 >= 600) { if (at10 == "") at10 = $2; n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2 }
                last = $2; peak = ($2 > peak) ? $2 : peak }
            END {
                slope = (n > 1) ? (n * sxy - sx * sy) / (n * sxx - sx * sx) * 3600 / 1024 : 0
                grow = (last - at10) / 1024
                printf "  %s: RSS %.1f MB at start, %.1f MB at 10 min, %.1f MB at the end, peak %.1f MB; slope after 10 min %+.2f MB/h (%s), end - 10 min %+.1f MB (%s)\n",
                    mode, first / 1024, at10 / 1024, last / 1024, peak / 1024, slope,
                    (slope <= 1 ? "met" : "NOT met"), grow, (grow <= 5 ? "met" : "NOT met") }' "$results/$mode.csv"
    done
} | tee "$results/summary.txt"
if ((heap != 0)) && compgen -G "$results/heaptrack-soak.*" >/dev/null; then
    file=$(ls -t "$results"/heaptrack-soak.* | head -n1)
    heaptrack_print --print-leaks 1 --print-peaks 0 --print-allocators 0 --print-temporary 0 \
        "$file" >"$results/heap-diff.txt" 2>&1 || true
    grep -E '^(total memory leaked|leaked)' "$results/heap-diff.txt" | sed "s/^/  heap from $heap_from s to the end: /" |
        tee -a "$results/summary.txt"
fi

gnuplot <<EOF
set terminal pngcairo size 720,360 font ",10"
set output "$results/soak.png"
set title "Resident memory under the soak load (1 s timers, 20 + 20 rows)"
set xlabel "minutes"
set ylabel "RSS, MB"
set yrange [0:*]
set key bottom right
set grid
plot "$results/shown.csv" using (\$1/60):(\$2/1024) every ::1 with lines lw 2 title "window shown", \
     "$results/tray.csv" using (\$1/60):(\$2/1024) every ::1 with lines lw 2 title "hidden in the tray"
EOF
echo "run_soak.sh: $results/soak.png" >&2
