#!/usr/bin/env bash
# Runs the updater benchmark and prints its medians: the update pass over 200 rows of which none
# needs a copy, and the copy of a 200 MB file against cp --preserve=timestamps, with their ratio.
#   bench/run_updater.sh <folder of the benchmark programs> [extra benchmark arguments]
# Builds nothing. TARVONEL_BENCH_REPETITIONS (default 5). The 200 MB files go to $TMPDIR (or /tmp).
set -euo pipefail

if (($# < 1)); then
    sed -n '2,5p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
binary=$1/updater_bench
shift
if [[ ! -x "$binary" ]]; then
    echo "run_updater.sh: no updater benchmark at $binary (build it first)" >&2
    exit 1
fi

results=$(mktemp --suffix=.json)
trap 'rm -f "$results"' EXIT
"$binary" --benchmark_repetitions="${TARVONEL_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@" >/dev/null

# The JSON report holds one field per line; take the real-time median of each benchmark, in milliseconds.
read -r page logic ours cp cpsync < <(awk '
    /"name":/           { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"aggregate_name":/ { median = ($0 ~ /"median"/) }
    /"real_time":/      { time = $2; sub(/,$/, "", time) }
    /"time_unit":/ && median {
        unit = $2; gsub(/[",]/, "", unit)
        ms = time * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1)
        if (name ~ /^BM_UpdatePassOnThePage/) page = ms
        if (name ~ /^BM_UpdatePassLogic/) logic = ms
        if (name ~ /^BM_CopyFileReplacing/) ours = ms
        if (name ~ /^BM_CpPreserveTimestamps/) cp = ms
        if (name ~ /^BM_CpThenSync/) cpsync = ms
    }
    END {
        if (page == "" || logic == "" || ours == "" || cp == "" || cpsync == "") exit 1
        printf "%.6f %.6f %.6f %.6f %.6f\n", page, logic, ours, cp, cpsync
    }
' "$results") || {
    echo "run_updater.sh: the report lacks a median (a benchmark failed?)" >&2
    exit 1
}

awk -v page="$page" -v logic="$logic" -v ours="$ours" -v cp="$cp" -v cpsync="$cpsync" 'BEGIN {
    printf "Update pass over 200 rows, none to copy (medians): on the page with the log reload %.2f ms, " \
        "the pass alone %.2f ms\n", page, logic
    printf "Copy of a 200 MB file over an existing one (medians): ours %.0f ms, cp --preserve=timestamps %.0f ms, " \
        "cp then sync of the file %.0f ms; ours / cp = %.2f, ours / (cp + sync) = %.2f\n", \
        ours, cp, cpsync, ours / cp, ours / cpsync
}'
