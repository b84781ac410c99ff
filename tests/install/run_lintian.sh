#!/usr/bin/env bash
# Debian's own check of the package: cpack makes the .deb of the build, lintian reads it, and any
# error or warning fails the test (overrides, if ever needed, carry their reason in the source).
#   tests/install/run_lintian.sh <build dir>
# The package and lintian's report go to $TARVONEL_E2E_ARTIFACTS (default: <build dir>/e2e-artifacts/lintian).
set -uo pipefail

build=${1:-}
if [[ ! -f "$build/CPackConfig.cmake" ]]; then
    echo "FAIL: usage: $0 <build dir>"
    exit 2
fi
build=$(cd "$build" && pwd)
artifacts=${TARVONEL_E2E_ARTIFACTS:-$build/e2e-artifacts/lintian}
mkdir -p "$artifacts"
rm -f "$artifacts"/*.deb "$artifacts"/*.txt
for tool in cpack lintian; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (run scripts/setup-debian.sh)"
        exit 1
    fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1); then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack failed"
    exit 1
fi
deb=$(ls "$tmp"/package/*.deb | head -n1)
cp "$deb" "$artifacts/"
echo "package: $(basename "$deb")"

# Lintian warns when it runs as root, which says nothing about the package; its exit status says
# only whether it could run (errors and warnings are read from its report).
lintian --display-level '>=warning' --tag-display-limit 0 --fail-on none "$deb" >"$tmp/lintian.txt" 2>&1
status=$?
grep -v '^running with root privileges is not recommended!$' "$tmp/lintian.txt" >"$artifacts/lintian.txt"
if ((status != 0)); then
    cat "$artifacts/lintian.txt"
    echo "FAIL: lintian could not check the package (exit $status)"
    exit 1
fi
if grep -qE '^[EW]: ' "$artifacts/lintian.txt"; then
    cat "$artifacts/lintian.txt"
    echo "FAIL: lintian reports $(grep -cE '^E: ' "$artifacts/lintian.txt") errors and $(grep -cE '^W: ' "$artifacts/lintian.txt") warnings"
    exit 1
fi
echo "PASS: lintian reports no error and no warning"
