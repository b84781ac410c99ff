#!/usr/bin/env bash
# Resident memory of the real program idling in a real tray: its own Xvfb, a private session bus,
# the trayer tray host, a fresh program folder and home; read after TARVONEL_IDLE_SECONDS (30) with
# the window hidden, three runs with an empty log and three with a 50 MB one, the medians printed
# with the largest mappings of the last run; beside them, three runs of the smallest Qt tray program
# (bench/idle_tray_minimal), the floor of any Qt Widgets program in a tray.
#   bench/run_idle.sh <folder of the benchmark programs, or the build folder>
set -euo pipefail
(($# >= 1)) || { sed -n '2,5p' "${BASH_SOURCE[0]}" >&2; exit 2; }
folder=$(cd "$1" && pwd)
binary=$folder/tarvonel
[[ -x $binary ]] || binary=$(dirname "$folder")/tarvonel
if [[ ! -x $binary ]]; then
    echo "run_idle.sh: no program at $binary (build it first)" >&2
    exit 1
fi
minimal=$folder/idle_tray_minimal
[[ -x $minimal ]] || minimal=$folder/bench/idle_tray_minimal
for tool in Xvfb trayer dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "run_idle.sh: $tool is missing (scripts/setup-debian.sh)" >&2; exit 1; }
done
seconds=${TARVONEL_IDLE_SECONDS:-30}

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
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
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

one_run() { # one_run NAME [LOG [FIGURES [PROGRAM]]]
    local run=$work/program-$1
    mkdir -p "$run"
    cp "${4:-$binary}" "$run/tarvonel"
    [[ -z ${2:-} ]] || cp "$2" "$run/logo.txt"
    (cd "$run" && exec ./tarvonel) >/dev/null 2>&1 &
    local pid=$!
    sleep "$seconds"
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" >>"$work/rss-${3:-empty}"
    [[ -n ${4:-} ]] || awk '/^[0-9a-f]+-/ { name = $6 } /^Rss:/ { rss[name == "" ? "[anonymous]" : name] += $2 }
         END { for (n in rss) printf "%d %s\n", rss[n], n }' "/proc/$pid/smaps" | sort -rn | head -6 >"$work/largest"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$run"
}
for run in 1 2 3; do one_run "empty-$run"; done
for run in 1 2 3; do one_run "large-$run" "$work/large-log" large; done
if [[ -x $minimal ]]; then
    for run in 1 2 3; do one_run "minimal-$run" "" minimal "$minimal"; done
fi

median() { sort -n "$1" | sed -n 2p; }
empty=$(median "$work/rss-empty")
large=$(median "$work/rss-large")
# In kB as the system reports it; 35 MB = 35,840 kB.
verdict=$(awk -v k="$large" 'BEGIN { print (k <= 35840) ? "met" : "NOT met" }')
printf 'Idle in the tray after %s s, window hidden (VmRSS, median of 3): %s kB with an empty log, %s kB with a 50 MB log\n' \
    "$seconds" "$empty" "$large"
printf '  with the 50 MB log %+d kB against the empty one; target <= 35 MB (35840 kB) with the 50 MB log: %s; runs %s / %s kB\n' \
    $((large - empty)) "$verdict" "$(sort -n "$work/rss-empty" | paste -sd' ')" "$(sort -n "$work/rss-large" | paste -sd' ')"
if [[ -s $work/rss-minimal ]]; then
    floor=$(median "$work/rss-minimal")
    printf '  the smallest Qt tray program (bench/idle_tray_minimal, same display and tray, median of 3): %s kB; the program %+d kB above it\n' \
        "$floor" $((large - floor))
fi
printf '  largest: %s\n' "$(awk '{ printf "%s%s %.1f MB", (NR > 1 ? ", " : ""), $2, $1 / 1024 }' "$work/largest")"
