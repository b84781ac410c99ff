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
program=$(median_of BM_WalkProgram)
printf 'Process walk with %.0f processes (medians): a whole program doing one walk %.1f ms, a whole ps -e -o pid=,comm=,args= %.1f ms;\n' \
    "$(counter_of BM_ProcessWalk processes)" "$program" "$ps"
walk_ratio=$(ratio "$program" "$ps")
printf '  walk / ps = %s (target <= 0.25: %s; both started, their output read to the end, wall time); processor time of each run (all its threads) %.1f ms / %.1f ms = %s\n' \
    "$walk_ratio" "$(awk -v r="$walk_ratio" 'BEGIN { print (r <= 0.25) ? "met" : "NOT met" }')" \
    "$(counter_of BM_WalkProgram cpu_ms)" "$(counter_of BM_PsListing cpu_ms)" \
    "$(ratio "$(counter_of BM_WalkProgram cpu_ms)" "$(counter_of BM_PsListing cpu_ms)")"
printf '  the program'"'"'s own walks after the first, every process running for over 10 s, a call: %.1f ms\n' "$ours"
printf 'Module walk of a running sleeper (median of calls, wall time): %.1f µs\n' "$(awk -v t="$(median_of BM_ModuleWalk)" 'BEGIN { print t * 1000 }')"
printf '  every process'"'"'s stat file opened and read, nothing else, %.1f ms; the program'"'"'s walk after the first = %s x that (a process it knows is read again only now and then)\n' \
    "$(median_of BM_StatFilesAlone)" "$(ratio "$ours" "$(median_of BM_StatFilesAlone)")"

# A whole refresh of the process page, as F5 runs it.
run_medians "$programs/refresh_bench"
printf 'Refresh of the process page with %.0f processes (median of F5 on the real window, offscreen, wall time): %.1f ms\n' \
    "$(counter_of BM_RefreshButtonClick processes)" "$(median_of BM_RefreshButtonClick)"

# Each subsystem's own script, given the folder of the benchmark programs.
for script in "$here"/run_*.sh; do
    # The soak runs for hours: never part of this run (bench/run_soak.sh on its own).
    [[ "$(basename "$script")" != run_benchmarks.sh && "$(basename "$script")" != run_soak.sh ]] || continue
    bash "$script" "$programs"
done
