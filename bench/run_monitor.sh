#!/usr/bin/env bash
# Runs the monitor pass benchmark and prints the median of each case in milliseconds.
#   bench/run_monitor.sh <folder of the benchmark programs> [extra benchmark arguments]
# TARVONEL_BENCH_REPETITIONS (default 5, at least 2) sets the repetitions.
set -euo pipefail

if (($# < 1)); then
    sed -n '2,4p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
binary=$1/monitor_pass_bench
shift
if [[ ! -x "$binary" ]]; then
    echo "run_monitor.sh: no monitor benchmark at $binary (build it first)" >&2
    exit 1
fi

results=$(mktemp --suffix=.json)
messages=$(mktemp)
trap 'rm -f "$results" "$messages"' EXIT
# Medians need at least two repetitions.
repetitions=${TARVONEL_BENCH_REPETITIONS:-5}
((repetitions >= 2)) || repetitions=2
"$binary" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@" >/dev/null 2>"$messages" || {
    cat "$messages" >&2
    exit 1
}

# The JSON report holds one field per line: the real-time median of each benchmark, in milliseconds.
awk '
    /"name":/ {
        name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name); sub(/\/real_time.*$/, "", name)
    }
    /"aggregate_name":/ { median = ($0 ~ /"median"/) }
    /"processes":/ && median { count = $2; sub(/,$/, "", count); processes = count }
    /"real_time":/      { time = $2; sub(/,$/, "", time) }
    /"time_unit":/ && median {
        unit = $2; gsub(/[",]/, "", unit)
        ms[name] = time * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1)
    }
    END {
        split("BM_MonitorPassAbsentRows BM_MonitorPassAbsentRowsBigLog BM_MonitorPassRunningRows " \
              "BM_MonitorPassRunningRowsBigLog BM_MonitorOneWalk BM_MonitorOneRebuild/freshLog " \
              "BM_MonitorOneRebuild/bigLog", wanted, " ")
        for (i in wanted)
            if (!(wanted[i] in ms)) { print "run_monitor.sh: no median for " wanted[i] > "/dev/stderr"; exit 1 }
        printf "Monitor pass, 50 rows, %d processes, nothing started or ended (medians):\n", processes
        printf "  rows absent (mode close):  %7.1f ms with a fresh log, %7.1f ms with a 50 MB log\n", \
            ms["BM_MonitorPassAbsentRows"], ms["BM_MonitorPassAbsentRowsBigLog"]
        printf "  rows running (mode open):  %7.1f ms with a fresh log, %7.1f ms with a 50 MB log\n", \
            ms["BM_MonitorPassRunningRows"], ms["BM_MonitorPassRunningRowsBigLog"]
        printf "  its parts: one process walk %.2f ms; one rebuild of the process list %.2f ms " \
            "(%.2f ms with a 50 MB log)\n", ms["BM_MonitorOneWalk"], ms["BM_MonitorOneRebuild/freshLog"], \
            ms["BM_MonitorOneRebuild/bigLog"]
    }
' "$results"
