#!/usr/bin/env bash
# The update pass over 200 rows of which none needs a copy, a 200 MB copy against cp, and a small
# copy into a folder of many files.
#   bench/run_updater.sh <folder of the benchmark programs> [extra benchmark arguments]
# The 200 MB files go to $TMPDIR (or /tmp).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"
(($# >= 1)) || { sed -n '2,4p' "${BASH_SOURCE[0]}" >&2; exit 2; }
programs=$1
shift

run_medians "$programs/updater_bench" "$@"
ours=$(median_of BM_CopyFileReplacing)
cp=$(median_of BM_CpPreserveTimestamps)
cpsync=$(median_of BM_CpThenSync)
printf 'Update pass over 200 rows, none to copy (medians): on the page with the log reload %.2f ms, the pass alone %.2f ms\n' \
    "$(median_of BM_UpdatePassOnThePage)" "$(median_of BM_UpdatePassLogic)"
printf 'Copy of a 200 MB file over an existing one (medians): ours %.0f ms, cp --preserve=timestamps %.0f ms, cp then sync of the file %.0f ms; ours / cp = %s, ours / (cp + sync) = %s\n' \
    "$ours" "$cp" "$cpsync" "$(ratio "$ours" "$cp")" "$(ratio "$ours" "$cpsync")"
printf 'Copy of a 4 KB file (medians): into an otherwise empty folder %.2f ms, among 10000 other files %.2f ms\n' \
    "$(median_of BM_SmallCopyAmongOtherFiles/0)" "$(median_of BM_SmallCopyAmongOtherFiles/10000)"
