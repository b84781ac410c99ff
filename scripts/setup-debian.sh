#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tarvonel needs.
# Safe to run again: when all packages are present it only checks and returns.
#   scripts/setup-debian.sh [--list]
set -euo pipefail

packages=(
    # compiler and build
    build-essential g++ cmake pkg-config
    # Qt 6 Widgets and PrintSupport, its tools, the xcb and offscreen platform plugins, OpenGL headers Qt's CMake files ask for
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    # libraries
    libsodium-dev
    # unit tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # Chinese text must render on a fresh machine
    fonts-noto-cjk
    # end-to-end: X server, tray host, window tools, screenshots, a private session bus
    xvfb xauth trayer xdotool x11-apps x11-utils imagemagick dbus-daemon dbus-x11
    # headers for the end-to-end test's small tray-owner check
    libx11-dev
)

# A subsystem that needs more lists it in scripts/packages/<name>.txt, one package a line; '#' starts a comment.
for list in "$(dirname "${BASH_SOURCE[0]}")"/packages/*.txt; do
    [[ -e "$list" ]] || continue
    while read -r line; do
        line=${line%%#*}
        for package in $line; do packages+=("$package"); done
    done <"$list"
done

# --list prints the packages, one a line, and installs nothing (the CI's check of the commands).
if [[ "${1:-}" == --list ]]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "setup-debian: this script needs Debian 12 (dpkg-query and apt-get)" >&2
    exit 1
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != installed ]]; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    echo "setup-debian: all ${#packages[@]} packages are installed"
    exit 0
fi

echo "setup-debian: installing ${missing[*]}"
as_root=()
if ((EUID != 0)); then
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup-debian: done"
