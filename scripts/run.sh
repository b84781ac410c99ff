#!/usr/bin/env bash
# Sets up the machine, builds Tarvonel and starts it from the build folder.
#   scripts/run.sh [build-dir]     (build-dir defaults to ./build; PROC.INI and logo.txt land there)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$root/build}

bash "$root/scripts/setup-debian.sh"
bash "$root/scripts/build.sh" "$build_dir"
exec "$build_dir/tarvonel"
