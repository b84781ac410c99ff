#!/usr/bin/env bash
# The README's test command on a brand-new Debian 12: a root made by mmdebstrap (apt, git and sudo,
# nothing more) from this machine's own apt sources, a clone of the checkout in it, then
# `bash scripts/test.sh` inside. It fails when the setup misses a package that this machine happens
# to have, which the ordinary CI run cannot see.
#   scripts/ci.d/fresh-root.sh
# Needs root (it re-runs itself through sudo otherwise). Environment: TARVONEL_JOBS (build and test
# jobs, default all cores), TARVONEL_FRESH_ROOT_KEEP=1 (keep the root for a look afterwards).
# The run's log and, on failure, ctest's log are left in build-fresh-root/ of the checkout.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if ((EUID != 0)); then
    exec sudo --preserve-env=TARVONEL_JOBS,TARVONEL_FRESH_ROOT_KEEP bash "${BASH_SOURCE[0]}" "$@"
fi
if ! command -v mmdebstrap >/dev/null; then
    echo "fresh-root: installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

results=$root/build-fresh-root
rm -rf "$results"
mkdir -p "$results"
# Not under /tmp, which may be a small tmpfs: the root grows to several gigabytes.
work=$(mktemp -d /var/tmp/tarvonel-fresh-root.XXXXXX)
target=$work/root
started=$(date +%s)

# Processes still running inside the root when the run ends (a daemon a test left) are ended, so
# that nothing holds the root; they are found by their root folder, never by name
# (by device and inode: its name differs as seen from the mount namespace the run had).
end_processes_in_root() {
    local link pid signal identity
    [[ -d "$target" ]] || return 0
    identity=$(stat -c %d:%i "$target")
    for signal in TERM KILL; do
        for link in /proc/[0-9]*/root; do
            pid=${link#/proc/}
            pid=${pid%/root}
            [[ "$(stat -L -c %d:%i "$link" 2>/dev/null)" == "$identity" ]] && kill -s "$signal" "$pid" 2>/dev/null
        done
        [[ $signal == TERM ]] && sleep 1
    done
    return 0
}
cleanup() {
    end_processes_in_root
    # The mounts live in a mount namespace of their own (below), so none is left here; still, never
    # delete across a mount.
    if findmnt -rn -o TARGET | grep -q -F "$target/"; then
        echo "fresh-root: mounts are left under $target; not removing it" >&2
    elif [[ "${TARVONEL_FRESH_ROOT_KEEP:-}" == 1 ]]; then
        echo "fresh-root: the root is kept in $target"
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# This machine's apt sources, as apt reads them: the Debian 12 entries only, since a third party's
# key is not in the new root.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    grep -E '^[[:space:]]*deb[[:space:]].*bookworm' "$file" >>"$work/host.list" || true
done
[[ -s "$work/host.list" ]] && sources+=("$work/host.list")
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Suites:[^\n]*bookworm/' "$file" >>"$work/host.sources"
done
[[ -s "$work/host.sources" ]] && sources+=("$work/host.sources")
if ((${#sources[@]} == 0)); then
    echo "fresh-root: no Debian 12 entry in this machine's apt sources" >&2
    exit 1
fi
include=git,sudo
cat "${sources[@]}" | grep -q 'https://' && include+=,ca-certificates
# What this machine's apt needs to reach its archive (a proxy, an archive snapshot whose Release
# file is past its date) holds in the new root too.
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy|ftp::Proxy) ' \
    >"$work/apt.conf" || true

echo "fresh-root: making a Debian 12 root in $target"
mmdebstrap --quiet --variant=apt --include="$include" --aptopt="$work/apt.conf" \
    bookworm "$target" "${sources[@]}" >"$results/mmdebstrap.log" 2>&1 ||
    {
        tail -n 40 "$results/mmdebstrap.log" >&2
        exit 1
    }
# A new machine knows localhost, and starts no service from a package's install here: a cupsd or
# dbus-daemon started inside the root would hold it and share this machine's network.
[[ -s "$target/etc/hosts" ]] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
    >"$target/etc/hosts"
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
# In a folder every user may pass through, as CI's own checkout is: tests that run a helper as
# another user cannot reach it under /root (0700).
checkout=/srv/tarvonel
git clone --quiet "$root" "$target$checkout"
made=$(date +%s)

# Inside a mount namespace of its own: the mounts end with it, whatever happens to this script.
status=0
unshare --mount --propagation private env TARGET="$target" CHECKOUT="$checkout" JOBS="${TARVONEL_JOBS:-}" bash -c '
    set -euo pipefail
    mounted=()
    unmount_all() {
        local index
        for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
            umount "${mounted[index]}" 2>/dev/null || umount -l "${mounted[index]}"
        done
    }
    trap unmount_all EXIT
    attach() { # attach <mount arguments...> <mount point>
        mount "$@"
        mounted+=("${!#}")
    }
    # The root a mount point of its own, as on a real machine: tests that make a mount namespace
    # (a PID namespace with its /proc, a small full file system) change the propagation of "/".
    attach --bind "$TARGET" "$TARGET"
    attach -t proc proc "$TARGET/proc"
    attach -t sysfs sysfs "$TARGET/sys"
    attach --bind /dev "$TARGET/dev"
    attach --bind /dev/pts "$TARGET/dev/pts"
    attach -t tmpfs -o mode=1777 tmpfs "$TARGET/dev/shm"
    attach -t tmpfs -o mode=1777 tmpfs "$TARGET/tmp"
    attach -t tmpfs -o mode=755 tmpfs "$TARGET/run"
    mkdir -p -m 1777 "$TARGET/run/lock"
    # A newcomer'"'"'s clean environment, not this machine'"'"'s.
    environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb)
    [[ -n "$JOBS" ]] && environment+=("TARVONEL_JOBS=$JOBS")
    chroot "$TARGET" /usr/bin/env -i "${environment[@]}" \
        bash -c "cd \"$CHECKOUT\" && bash scripts/test.sh" </dev/null
' >"$results/test.log" 2>&1 || status=$?
finished=$(date +%s)

cp "$target$checkout/build/Testing/Temporary/LastTest.log" "$results/" 2>/dev/null || true
grep -E 'tests passed|tests failed|^setup-debian:' "$results/test.log" || true
echo "fresh-root: root made in $((made - started)) s, setup, build and tests in $((finished - made)) s"
if ((status != 0)); then
    grep -E -A 40 'The following tests FAILED|Error|error:' "$results/test.log" | tail -n 60 >&2 || true
    [[ -d "$target$checkout/build/e2e-artifacts" ]] &&
        cp -r "$target$checkout/build/e2e-artifacts" "$results/" 2>/dev/null
    echo "fresh-root: scripts/test.sh failed in the new root (exit $status); see $results" >&2
    exit "$status"
fi
echo "fresh-root: scripts/test.sh passes in a brand-new Debian 12 root"
