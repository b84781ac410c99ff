#!/usr/bin/env bash
# Runs a test program as the first process of a PID namespace of its own, with a /proc of that
# namespace, so that it may choose the ID of the next process it starts.
#   tests/platform/run_in_pid_namespace.sh PROGRAM [ARGUMENT...]
# As root (CI) the namespace is made directly; otherwise inside a user namespace where the caller
# is root. Exits 77, which ctest counts as skipped, when this machine allows neither.
set -u
ways=("--pid --fork --mount-proc" "--user --map-root-user --pid --fork --mount-proc")
for way in "${ways[@]}"; do
    # shellcheck disable=SC2086 # the words of one way are separate options
    if unshare $way true 2>/dev/null; then
        # shellcheck disable=SC2086
        exec unshare $way "$@"
    fi
done
echo "SKIP: unshare may not make a PID namespace here (it needs root, or user namespaces open to all users)"
exit 77
