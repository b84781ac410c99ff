#!/usr/bin/env bash
# The event log: the log page's reload after one line, and start-up with a 500 MB log.
#   bench/run_eventlog.sh <folder of the benchmark programs> [extra benchmark arguments]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"
(($# >= 1)) || { sed -n '2,3p' "${BASH_SOURCE[0]}" >&2; exit 2; }
programs=$1
shift

us() { awk -v t="$1" 'BEGIN { printf "%.1f", t * 1000 }'; }

run_medians "$programs/log_reload_bench" "$@"
whole=$(median_of BM_ReloadWholeFile)
shown=$(median_of BM_ReloadShownPart)
incremental=$(median_of BM_ReloadIncremental)
other=$(median_of BM_ReloadAfterAnotherProgramsLine)
printf 'Reload of the %.0f MB log after one new line (medians of calls on the reader, wall time): whole file %.1f ms, shown part (%.0f MB) %.1f ms, incremental %s µs\n' \
    "$(counter_of BM_ReloadIncremental log_MiB)" "$whole" "$(counter_of BM_ReloadShownPart shown_MiB)" "$shown" "$(us "$incremental")"
printf '  whole file / incremental = %.0f (target ≥ 100); shown part / incremental = %.0f; after another program'"'"'s line (checked) %s µs\n' \
    "$(ratio "$whole" "$incremental")" "$(ratio "$shown" "$incremental")" "$(us "$other")"

run_medians "$programs/log_start_bench" "$@"
empty=$(median_of BM_ProgramStartEmptyLog)
large=$(median_of BM_ProgramStartLargeLog)
printf 'Start of the program to its start line (medians of 3 starts of the real program, offscreen, until its start line is on disk): empty log %.1f ms, %.0f MB log %.1f ms; large / empty = %s (target ≤ 1.5)\n' \
    "$empty" "$(counter_of BM_ProgramStartLargeLog log_MiB)" "$large" "$(ratio "$large" "$empty")"
printf '  resident memory (VmRSS) 0.5 s after the start line: %.1f MB with the empty log, %.1f MB with the large one (target ≤ 100)\n' \
    "$(counter_of BM_ProgramStartEmptyLog resident_MiB)" "$(counter_of BM_ProgramStartLargeLog resident_MiB)"
empty=$(median_of BM_WindowStartEmptyLog)
large=$(median_of BM_WindowStartLargeLog)
printf 'Window created and shown until exposed (medians of 5, in this process, offscreen): empty log %.1f ms, large log %.1f ms; large / empty = %s (target ≤ 1.5)\n' \
    "$empty" "$large" "$(ratio "$large" "$empty")"
printf 'Log page opened on the large log (median of 2, offscreen): its lines on the page in %.0f ms, the longest step %.1f ms\n' \
    "$(median_of BM_LogPageFillLargeLog)" "$(counter_of BM_LogPageFillLargeLog longest_step_ms)"
echo '  (what the page costs in memory is measured from outside: bench/run_logpage.sh)'
