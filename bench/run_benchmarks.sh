#!/usr/bin/env bash
# Runs the log reload benchmark and prints the median of each way of reloading and their ratio.
#   bench/run_benchmarks.sh <log_reload_bench binary | build-dir> [extra benchmark arguments]
# Builds nothing: build first (scripts/build.sh). A Release or RelWithDebInfo build gives figures
# worth comparing; a Debug build only shows the proportion. TARVONEL_BENCH_REPETITIONS (default 5).
set -euo pipefail

if (($# < 1)); then
    sed -n '2,5p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
binary=$1
shift
if [[ -d "$binary" ]]; then
    binary=$binary/bench/log_reload_bench
fi
if [[ ! -x "$binary" ]]; then
    echo "run_benchmarks.sh: no benchmark program at $binary (build it first)" >&2
    exit 1
fi

results=$(mktemp --suffix=.json)
trap 'rm -f "$results"' EXIT

"$binary" --benchmark_repetitions="${TARVONEL_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@"

# The JSON report holds one field per line; take the real-time median of each benchmark, in milliseconds.
read -r full incremental < <(awk '
    /"name":/           { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"aggregate_name":/ { median = ($0 ~ /"median"/) }
    /"real_time":/      { time = $2; sub(/,$/, "", time) }
    /"time_unit":/ && median {
        unit = $2; gsub(/[",]/, "", unit)
        ms = time * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1)
        if (name ~ /^BM_ReloadFull/) full = ms
        if (name ~ /^BM_ReloadIncremental/) incremental = ms
    }
    END { if (full == "" || incremental == "") exit 1; printf "%.6f %.6f\n", full, incremental }
' "$results") || {
    echo "run_benchmarks.sh: the report has no medians for both reloads" >&2
    exit 1
}

awk -v full="$full" -v incremental="$incremental" 'BEGIN {
    printf "Reload of the 50 MB log after one new line (medians): full read %.1f ms, incremental %.1f µs; " \
        "full / incremental = %.0f\n", full, incremental * 1000, full / incremental
}'
