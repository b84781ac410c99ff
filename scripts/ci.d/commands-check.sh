#!/usr/bin/env bash
# Every external command that the build, the tests and the scripts name comes from a package that
# scripts/setup-debian.sh installs, or from one such a package depends on, or from Debian's
# essential set: what only happens to be on this machine is found here, before a newcomer finds it.
# The commands are read from the sources (e2e_require and `command -v` in the scripts, the tools
# loops, find_program in the CMake files, the programs the C++ code looks up by name). The fresh
# Debian root (fresh-root.sh) is the real proof; this check is quick and names the culprit.
#   scripts/ci.d/commands-check.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
named=$(mktemp)
trap 'rm -f "$named"' EXIT

# ---- the commands the sources name -------------------------------------------------------------
# The scripts without their comment lines (and without this one, whose comments name the patterns).
mapfile -t script_files < <(git ls-files '*.sh' | grep -vxF scripts/ci.d/commands-check.sh)
code=$(mktemp -d)
trap 'rm -f "$named"; rm -rf "$code"' EXIT
scripts=()
for file in "${script_files[@]}"; do
    mkdir -p "$code/$(dirname "$file")"
    sed '/^[[:space:]]*#/d' "$file" >"$code/$file"
    scripts+=("$code/$file")
done
mapfile -t cmake_files < <(git ls-files '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt')
mapfile -t sources < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')
{
    # e2e_require A B ..., continued over lines ending in a backslash.
    awk '/e2e_require [^T(]/ { line = $0; while (line ~ /\\$/ && (getline next_line) > 0) line = line " " next_line;
                                sub(/.*e2e_require /, "", line); gsub(/\\/, " ", line); print line }' "${scripts[@]}"
    grep -hoE 'command -v [A-Za-z0-9_.+-]+' "${scripts[@]}" | awk '{print $3}'
    # for tool in A B; do ... command -v "$tool"
    grep -hoE 'for tool in [^;]+; do' "${scripts[@]}" | sed -E 's/for tool in //; s/; do//'
    grep -hoE 'find_program\([A-Za-z0-9_${}]+ [A-Za-z0-9_.+-]+' "${cmake_files[@]}" | awk '{print $2}'
    grep -hoE '(findExecutable|startDetached|start)\(QStringLiteral\("[A-Za-z0-9_.+-]+"\)' "${sources[@]}" |
        sed -E 's/.*\("//; s/"\)//'
} | tr ' ' '\n' | grep -E '^[A-Za-z0-9_.+-]+$' | sort -u >"$named" || true
# Not commands: words the patterns above catch; and the desktop's opener, which the program finds
# on the user's desktop (the package recommends xdg-utils) and the tests replace by stand-ins.
skip='^(TOOL|CC|other|cc|xdg-open|xdg-mime)$'

# ---- the packages that may provide them --------------------------------------------------------
mapfile -t listed < <(bash scripts/setup-debian.sh --list)
# What a brand-new root has: the essential set, apt, and what the README asks for (git, sudo).
mapfile -t essential < <(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" {print $1}')
allowed=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${listed[@]}" apt git sudo "${essential[@]}" 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u)

status=0
checked=0
while read -r command; do
    [[ -z "$command" || "$command" =~ $skip ]] && continue
    # Where Debian's packages put commands: never /usr/local, which is this machine's own.
    path=$(PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$command" 2>/dev/null || true)
    if [[ -z "$path" ]]; then
        echo "commands-check: $command is not installed" >&2
        status=1
        continue
    fi
    real=$(readlink -f "$path")
    owner=
    for candidate in "$path" "$real" "${path/#\/usr/}" "/usr$path" "${real/#\/usr/}" "/usr$real"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 | cut -d, -f1) && [[ -n "$owner" ]] && break
    done
    if [[ -z "$owner" ]]; then
        echo "commands-check: $command ($path) belongs to no Debian package" >&2
        status=1
    elif ! grep -qxF "$owner" <<<"$allowed"; then
        echo "commands-check: $command comes from $owner, which scripts/setup-debian.sh does not install" >&2
        status=1
    fi
    checked=$((checked + 1))
done <"$named"
if ((status == 0)); then
    echo "commands-check: the $checked commands named by the sources come from the setup's packages"
fi
exit "$status"
