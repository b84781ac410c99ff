#!/usr/bin/env bash
# The monitor pass: 50 rows against 500 running processes, nothing to start or end.
#   bench/run_monitor.sh <folder of the benchmark programs> [extra benchmark arguments]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"
(($# >= 1)) || { sed -n '2,3p' "${BASH_SOURCE[0]}" >&2; exit 2; }
programs=$1
shift

run_medians "$programs/monitor_pass_bench" "$@"
printf 'Monitor pass, 50 rows, %.0f processes, nothing started or ended (medians):\n' \
    "$(counter_of BM_MonitorPassAbsentRows processes)"
printf '  rows absent (mode close):  %7.1f ms with a fresh log, %7.1f ms with a 50 MB log\n' \
    "$(median_of BM_MonitorPassAbsentRows)" "$(median_of BM_MonitorPassAbsentRowsBigLog)"
printf '  rows running (mode open):  %7.1f ms with a fresh log, %7.1f ms with a 50 MB log\n' \
    "$(median_of BM_MonitorPassRunningRows)" "$(median_of BM_MonitorPassRunningRowsBigLog)"
printf '  its parts: one process walk %.2f ms; one rebuild of the process list %.2f ms (%.2f ms with a 50 MB log)\n' \
    "$(median_of BM_MonitorOneWalk)" "$(median_of BM_MonitorOneRebuild/freshLog)" "$(median_of BM_MonitorOneRebuild/bigLog)"
