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

# ---- the process walk --------------------------------------------------------------------------------
# process_walk_bench lies beside the log benchmark and starts its own 2,000 extra processes for the
# run (killed when it ends). The extra arguments above are for the log benchmark only.
walk_binary=$(dirname "$binary")/process_walk_bench
if [[ ! -x "$walk_binary" ]]; then
    echo "run_benchmarks.sh: no process walk benchmark at $walk_binary (build it first)" >&2
    exit 1
fi
walk_results=$(mktemp --suffix=.json)
trap 'rm -f "$results" "$walk_results"' EXIT

"$walk_binary" --benchmark_repetitions="${TARVONEL_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
    --benchmark_out="$walk_results" --benchmark_out_format=json

read -r processes ours ps modules < <(awk '
    /"name":/           { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"aggregate_name":/ { median = ($0 ~ /"median"/) }
    /"real_time":/      { time = $2; sub(/,$/, "", time) }
    /"time_unit":/ && median {
        unit = $2; gsub(/[",]/, "", unit)
        ms = time * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1)
        if (name ~ /^BM_ProcessWalk/) ours = ms
        if (name ~ /^BM_PsListing/) ps = ms
        if (name ~ /^BM_ModuleWalk/) modules = ms
    }
    /"processes":/ && median && name ~ /^BM_ProcessWalk/ { count = $2; sub(/,$/, "", count) }
    END {
        if (ours == "" || ps == "" || modules == "" || count == "") exit 1
        printf "%d %.6f %.6f %.6f\n", count, ours, ps, modules
    }
' "$walk_results") || {
    echo "run_benchmarks.sh: the report has no medians for the process walk, ps and the module walk" >&2
    exit 1
}

awk -v n="$processes" -v ours="$ours" -v ps="$ps" -v modules="$modules" 'BEGIN {
    printf "Process walk with %d processes (medians): ours %.1f ms, ps %.1f ms; ours / ps = %.2f\n", n, ours, ps, ours / ps
    printf "Module walk of a running sleeper (median): %.1f µs\n", modules * 1000
}'

# The whole refresh of the process page, as F5 runs it.
refresh_binary=$(dirname "$binary")/refresh_bench
if [[ ! -x "$refresh_binary" ]]; then
    echo "run_benchmarks.sh: no refresh benchmark at $refresh_binary (build it first)" >&2
    exit 1
fi
refresh_results=$(mktemp --suffix=.json)
trap 'rm -f "$results" "$walk_results" "$refresh_results"' EXIT
"$refresh_binary" --benchmark_repetitions="${TARVONEL_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
    --benchmark_out="$refresh_results" --benchmark_out_format=json >/dev/null
awk '
    /"aggregate_name":/ { median = ($0 ~ /"median"/) }
    /"real_time":/      { time = $2; sub(/,$/, "", time) }
    /"processes":/ && median { count = $2; sub(/,$/, "", count) }
    /"time_unit":/ && median { unit = $2; gsub(/[",]/, "", unit); shown = time; shownUnit = unit }
    END {
        if (shown == "") exit 1
        printf "Refresh of the process page with %d processes (median): %.1f %s\n", count, shown, shownUnit
    }
' "$refresh_results"

# Each subsystem's own benchmark script, given the folder of the benchmark programs.
for script in "$(dirname "${BASH_SOURCE[0]}")"/run_*.sh; do
    [[ -e "$script" && "$(basename "$script")" != run_benchmarks.sh ]] || continue
    bash "$script" "$(dirname "$binary")"
done
