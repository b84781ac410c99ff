#!/usr/bin/env bash
# Reading the version of a 50 MB PE file and of a 50 MB file of another kind.
#   bench/run_versioninfo.sh <folder of the benchmark programs>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/medians.sh
source "$here/medians.sh"
(($# >= 1)) || { sed -n '2,3p' "${BASH_SOURCE[0]}" >&2; exit 2; }

run_medians "$1/versioninfo_bench"
for case in "BM_VersionOfLargePe:PE file, resources at its end" "BM_VersionOfLargeNonPe:file that is no PE file"; do
    name=${case%%:*}
    printf 'Version of a %.0f MB %s (median): %.1f µs, %.0f bytes read\n' "$(counter_of "$name" file_mb)" "${case#*:}" \
        "$(awk -v t="$(median_of "$name")" 'BEGIN { print t * 1000 }')" "$(counter_of "$name" bytes_read)"
done
