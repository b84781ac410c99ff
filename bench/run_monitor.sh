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
echo 'Monitor pass, rows running (mode open), 1 s interval (medians): processor time of the whole program'
echo '  per pass as a share of the interval [window thread alone], longest wait of the event loop'
printf '  %-7s' rows
for processes in 250 750 2300; do printf '%28s' "$processes processes"; done
printf '\n'
for rows in 10 50 200; do
    printf '  %-7s' "$rows"
    for processes in 250 750 2300; do
        name="BM_MonitorPassRunning/rows:$rows/processes:$processes"
        printf '%28s' "$(awk -v c="$(counter_of "$name" cpu_ms)" -v w="$(counter_of "$name" window_cpu_ms)" \
            -v s="$(counter_of "$name" stall_ms)" -v n="$(counter_of "$name" processes)" \
            'BEGIN { printf "%.1f%% [%.1f%%] %3.0f ms (%d)", c / 10, w / 10, s, n }')"
    done
    printf '\n'
done
share() { awk -v c="$(counter_of "$1" cpu_ms)" 'BEGIN { printf "%.1f", c / 10 }'; }
stall() { printf '%.0f' "$(counter_of "$1" stall_ms)"; }
printf '  rows absent (mode close), 50 rows: %s%% at ~250, %s%% at ~750, %s%% at ~2,300 processes\n' \
    "$(share BM_MonitorPassAbsent/rows:50/processes:250)" "$(share BM_MonitorPassAbsent/rows:50/processes:750)" \
    "$(share BM_MonitorPassAbsent/rows:50/processes:2300)"
printf '  targets: 50 x ~750 running %s%% (<= 5%%); 50 x ~750 absent %s%% (<= 5%%); 50 x ~2,300 running %s%% (<= 10%%)\n' \
    "$(share BM_MonitorPassRunning/rows:50/processes:750)" "$(share BM_MonitorPassAbsent/rows:50/processes:750)" \
    "$(share BM_MonitorPassRunning/rows:50/processes:2300)"
printf '  longest wait of the event loop during a pass of 50 x ~2,300: %s ms (<= 100 ms); with a 50 MB log %s ms, %s%% of the interval\n' \
    "$(stall BM_MonitorPassRunning/rows:50/processes:2300)" "$(stall BM_MonitorPassRunningBigLog/rows:50/processes:2300)" \
    "$(share BM_MonitorPassRunningBigLog/rows:50/processes:2300)"
printf '  its parts: one process walk %.2f ms (%.0f processes); one rebuild of the process list %.2f ms\n' \
    "$(median_of BM_MonitorOneWalk)" "$(counter_of BM_MonitorOneWalk processes)" "$(median_of BM_MonitorOneRebuild)"
