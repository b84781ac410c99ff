#!/usr/bin/env bash
# The monitor pass on the real window, nothing to start or end, over a grid of rows and processes.
#   bench/run_monitor.sh <folder of the benchmark programs> [extra benchmark arguments]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"
(($# >= 1)) || { sed -n '2,3p' "${BASH_SOURCE[0]}" >&2; exit 2; }
programs=$1
shift

run_medians "$programs/monitor_pass_bench" "$@"
# The pass runs once a second at the shortest interval: its processor time is its share of that second.
echo 'Monitor pass, rows running (mode open), 1 s interval (medians): processor time of the whole program (getrusage)'
echo '  per pass as a share of the interval [window thread alone], longest gap between 10 ms ticks of the event loop'
echo '  during the passes (what a user sees as a frozen window), (processes the walk saw); real window, offscreen'
printf '  %-7s' rows
for processes in 250 1000 5000; do printf '%28s' "$processes processes"; done
printf '\n'
for rows in 10 50 200; do
    printf '  %-7s' "$rows"
    for processes in 250 1000 5000; do
        name="BM_MonitorPassRunning/rows:$rows/processes:$processes"
        printf '%28s' "$(awk -v c="$(counter_of "$name" cpu_ms)" -v w="$(counter_of "$name" window_cpu_ms)" \
            -v s="$(counter_of "$name" stall_ms)" -v n="$(counter_of "$name" processes)" \
            'BEGIN { printf "%.1f%% [%.1f%%] %3.0f ms (%d)", c / 10, w / 10, s, n }')"
    done
    printf '\n'
done
share() { awk -v c="$(counter_of "$1" cpu_ms)" 'BEGIN { printf "%.2f", c / 10 }'; }
stall() { printf '%.0f' "$(counter_of "$1" stall_ms)"; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "NOT met" }'; }
printf '  rows absent (mode close), 50 rows: %s%% at ~250, %s%% at ~1,000, %s%% at ~5,000 processes\n' \
    "$(share BM_MonitorPassAbsent/rows:50/processes:250)" "$(share BM_MonitorPassAbsent/rows:50/processes:1000)" \
    "$(share BM_MonitorPassAbsent/rows:50/processes:5000)"
a=$(share BM_MonitorPassRunning/rows:50/processes:1000)
b=$(share BM_MonitorPassAbsent/rows:50/processes:1000)
c=$(share BM_MonitorPassRunning/rows:50/processes:5000)
d=$(stall BM_MonitorPassRunning/rows:200/processes:5000)
printf '  targets: 50 running x ~1,000 %s%% (<= 1%%: %s); 50 absent x ~1,000 %s%% (<= 1%%: %s); 50 running x ~5,000 %s%% (<= 3%%: %s)\n' \
    "$a" "$(verdict "$a" 1)" "$b" "$(verdict "$b" 1)" "$c" "$(verdict "$c" 3)"
printf '  longest wait of the event loop at 200 running x ~5,000: %s ms (<= 16 ms, one frame: %s); 50 x ~5,000 with a 50 MB log %s ms, %s%% of the interval\n' \
    "$d" "$(verdict "$d" 16)" "$(stall BM_MonitorPassRunningBigLog/rows:50/processes:5000)" \
    "$(share BM_MonitorPassRunningBigLog/rows:50/processes:5000)"
printf '  its parts (a call each, medians): one process walk %.2f ms (%.0f processes); one refresh of the process list %.2f ms\n' \
    "$(median_of BM_MonitorOneWalk)" "$(counter_of BM_MonitorOneWalk processes)" "$(median_of BM_MonitorOneRebuild)"
