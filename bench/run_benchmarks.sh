#!/usr/bin/env bash
# Runs every benchmark and prints their medians and ratios in lines a person reads.
#   bench/run_benchmarks.sh <build-dir | its bench folder>
# Builds nothing: build first (scripts/build.sh). A Release or RelWithDebInfo build gives figures
# worth comparing; a Debug build only shows the proportions. TARVONEL_BENCH_REPETITIONS (default 5).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"

if (($# < 1)); then
    sed -n '2,5p' "${BASH_SOURCE[0]}" >&2
    exit 2
fi
programs=$1
[[ -d "$programs/bench" ]] && programs=$programs/bench

# The process walk with 2,000 extra processes (the program starts and ends them) against ps.
run_medians "$programs/process_walk_bench"
ours=$(median_of BM_ProcessWalk)
ps=$(median_of BM_PsListing)
printf 'Process walk with %.0f processes (medians): ours %.1f ms, ps %.1f ms; ours / ps = %s\n' \
    "$(counter_of BM_ProcessWalk processes)" "$ours" "$ps" "$(ratio "$ours" "$ps")"
printf 'Module walk of a running sleeper (median): %.1f µs\n' "$(awk -v t="$(median_of BM_ModuleWalk)" 'BEGIN { print t * 1000 }')"

# A whole refresh of the process page, as F5 runs it.
run_medians "$programs/refresh_bench"
printf 'Refresh of the process page with %.0f processes (median): %.1f ms\n' \
    "$(counter_of BM_RefreshButtonClick processes)" "$(median_of BM_RefreshButtonClick)"

# Each subsystem's own script, given the folder of the benchmark programs.
for script in "$here"/run_*.sh; do
    [[ "$(basename "$script")" != run_benchmarks.sh ]] || continue
    bash "$script" "$programs"
done
