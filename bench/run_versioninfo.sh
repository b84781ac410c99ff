#!/usr/bin/env bash
# Prints the medians of reading the version of a 50 MB PE file and of a 50 MB file of another kind.
#   bench/run_versioninfo.sh <folder of the benchmark programs>
# Builds nothing; TARVONEL_BENCH_REPETITIONS (default 5).
set -euo pipefail

if (($# < 1)); then
    sed -n '2,4p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
binary=$1/versioninfo_bench
if [[ ! -x "$binary" ]]; then
    echo "run_versioninfo.sh: no version benchmark at $binary (build it first)" >&2
    exit 1
fi
results=$(mktemp --suffix=.json)
trap 'rm -f "$results"' EXIT

"$binary" --benchmark_repetitions="${TARVONEL_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json >/dev/null

# One field a line in the JSON report: the real-time median of each benchmark in µs, and its bytes read.
awk '
    /"name":/           { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"aggregate_name":/ { median = ($0 ~ /"median"/) }
    /"real_time":/      { time = $2; sub(/,$/, "", time) }
    /"bytes_read":/     { bytes = $2; sub(/,$/, "", bytes) }
    /"file_mb":/        { mb = $2; sub(/,$/, "", mb) }
    /"time_unit":/ && median {
        unit = $2; gsub(/[",]/, "", unit)
        us = time * (unit == "ns" ? 1e-3 : unit == "ms" ? 1e3 : unit == "s" ? 1e6 : 1)
        if (name ~ /^BM_VersionOfLargePe/)    { pe = us; peBytes = bytes; peMb = mb }
        if (name ~ /^BM_VersionOfLargeNonPe/) { other = us; otherBytes = bytes; otherMb = mb }
    }
    END {
        if (pe == "" || other == "") { print "run_versioninfo.sh: the report has no medians" > "/dev/stderr"; exit 1 }
        printf "Version of a %.0f MB PE file, resources at its end (median): %.1f µs, %d bytes read\n", peMb, pe, peBytes
        printf "Version of a %.0f MB file that is no PE file (median): %.1f µs, %d bytes read\n", otherMb, other, otherBytes
    }
' "$results"
