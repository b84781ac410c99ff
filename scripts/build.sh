#!/usr/bin/env bash
# Configures and builds Tarvonel, its tests and benchmarks.
#   scripts/build.sh [--werror] [--sanitize] [build-dir]     (build-dir defaults to ./build)
# Environment: TARVONEL_WERROR=ON (warnings are errors), TARVONEL_SANITIZE=ON (AddressSanitizer and
# UBSan), CMAKE_BUILD_TYPE (default RelWithDebInfo), TARVONEL_JOBS (default: all cores).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
werror=${TARVONEL_WERROR:-OFF}
sanitize=${TARVONEL_SANITIZE:-OFF}
build_dir=

for argument in "$@"; do
    case "$argument" in
        --werror) werror=ON ;;
        --sanitize) sanitize=ON ;;
        -h | --help)
            sed -n '2,5p' "${BASH_SOURCE[0]}"
            exit 0
            ;;
        -*)
            echo "build.sh: unknown option $argument" >&2
            exit 2
            ;;
        *) build_dir=$argument ;;
    esac
done
build_dir=${build_dir:-$root/build}

cmake -S "$root" -B "$build_dir" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
    -DTARVONEL_WERROR="$werror" \
    -DTARVONEL_SANITIZE="$sanitize" \
    -DTARVONEL_BUILD_TESTS=ON \
    -DTARVONEL_BUILD_BENCH=ON
cmake --build "$build_dir" --parallel "${TARVONEL_JOBS:-$(nproc)}"
