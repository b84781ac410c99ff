#!/usr/bin/env bash
# The update pass over 200 rows of which none needs a copy, a 200 MB copy against cp, a small copy
# into a folder of many files, and the longest stall of the window's event loop while a pass copies
# 400 MB.
#   bench/run_updater.sh <folder of the benchmark programs> [extra benchmark arguments]
# The large files go to $TMPDIR (or /tmp).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"
(($# >= 1)) || { sed -n '2,5p' "${BASH_SOURCE[0]}" >&2; exit 2; }
programs=$1
shift

# verdict VALUE LIMIT: whether VALUE is within its target
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "met" : "NOT met" }'; }

run_medians "$programs/updater_bench" "$@"
ours=$(median_of BM_CopyFileReplacing)
cp=$(median_of BM_CpPreserveTimestamps)
cpsync=$(median_of BM_CpThenSync)
page=$(median_of BM_UpdatePassOnThePage)
printf 'Update pass over 200 rows, none to copy (medians): on the page with the log reload %.2f ms (target ≤ 10 ms: %s), the pass alone %.2f ms\n' \
    "$page" "$(verdict "$page" 10)" "$(median_of BM_UpdatePassLogic)"
printf 'Copy of a 200 MB file over an existing one (medians): ours %.0f ms, cp --preserve=timestamps %.0f ms, cp then sync of the file %.0f ms; ours / cp = %s, ours / (cp + sync) = %s (target ≤ 1.2: %s)\n' \
    "$ours" "$cp" "$cpsync" "$(ratio "$ours" "$cp")" "$(ratio "$ours" "$cpsync")" "$(verdict "$(ratio "$ours" "$cpsync")" 1.2)"
stall=$(median_of BM_EventLoopStallDuringCopy)
printf 'Longest stall of the event loop (10 ms timer) during an update pass copying %.0f MB, on the shown window (median): %.1f ms (target ≤ 100 ms: %s); the pass took %.0f ms\n' \
    "$(counter_of BM_EventLoopStallDuringCopy copied_MB)" "$stall" "$(verdict "$stall" 100)" \
    "$(counter_of BM_EventLoopStallDuringCopy pass_ms)"
printf 'Copy of a 4 KB file (medians): into an otherwise empty folder %.2f ms, among 10000 other files %.2f ms\n' \
    "$(median_of BM_SmallCopyAmongOtherFiles/0)" "$(median_of BM_SmallCopyAmongOtherFiles/10000)"
