#!/usr/bin/env bash
# Sets up the machine, builds Tarvonel and runs every test: unit, window and end-to-end.
#   scripts/test.sh [build-dir]     (build-dir defaults to ./build)
# Environment: as for build.sh (TARVONEL_WERROR, TARVONEL_SANITIZE, ...), and TARVONEL_CTEST_ARGS for
# extra ctest arguments (for example "-L unit"). Screenshots of the end-to-end run are left in
# <build-dir>/e2e-artifacts unless TARVONEL_E2E_ARTIFACTS names another folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$root/build}

bash "$root/scripts/setup-debian.sh"
bash "$root/scripts/build.sh" "$build_dir"

read -r -a extra <<<"${TARVONEL_CTEST_ARGS:-}"
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error \
    --parallel "${TARVONEL_JOBS:-$(nproc)}" "${extra[@]}"
