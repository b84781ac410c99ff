#!/usr/bin/env bash
# Fuzzes the version resource reader with libFuzzer, AddressSanitizer and UBSan for a bounded time
# on a seed corpus of the tests' PE fixtures; exits non-zero when an input crashes or hangs it.
#   scripts/ci.d/fuzz-versioninfo.sh
# Environment: TARVONEL_FUZZ_SECONDS (default 120), TARVONEL_FUZZ_BUILD (default build-fuzz).
# A failing input is kept in <build>/fuzz-artifacts; replay it with <build>/versioninfo_fuzz <file>.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TARVONEL_FUZZ_BUILD:-$root/build-fuzz}
seconds=${TARVONEL_FUZZ_SECONDS:-120}

# Only the reader, its fixtures and the fuzzer are built: no other subsystem's tests with clang.
cmake -S "$root" -B "$build" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVONEL_WERROR=ON \
    -DTARVONEL_BUILD_TESTS=OFF \
    -DTARVONEL_BUILD_BENCH=OFF \
    -DTARVONEL_VERSIONINFO_FUZZ=ON >/dev/null
cmake --build "$build" --target versioninfo_fuzz versioninfo_fixtures --parallel "${TARVONEL_JOBS:-$(nproc)}"

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts"
cp "$build"/versioninfo-fixtures/*.dll "$build"/versioninfo-fixtures/*.exe "$corpus"/

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
status=0
"$build/versioninfo_fuzz" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" 2>"$build/fuzz.log" || status=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$build/fuzz.log" || true
if ((status != 0)); then
    tail -n 60 "$build/fuzz.log" >&2
    echo "fuzz-versioninfo: the reader failed on an input (exit $status); see $artifacts" >&2
    exit "$status"
fi
echo "fuzz-versioninfo: no crash in ${seconds} s"
