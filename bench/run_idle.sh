#!/usr/bin/env bash
# Resident memory of the real program idling in a real tray: its own Xvfb, a private session bus,
# the trayer tray host, a fresh program folder and home; read after TARVONEL_IDLE_SECONDS (30) with
# the window hidden, three runs, the median printed with the largest mappings of the last run.
#   bench/run_idle.sh <folder of the benchmark programs, or the build folder>
set -euo pipefail
(($# >= 1)) || { sed -n '2,5p' "${BASH_SOURCE[0]}" >&2; exit 2; }
folder=$(cd "$1" && pwd)
binary=$folder/tarvonel
[[ -x $binary ]] || binary=$(dirname "$folder")/tarvonel
if [[ ! -x $binary ]]; then
    echo "run_idle.sh: no program at $binary (build it first)" >&2
    exit 1
fi
for tool in Xvfb trayer dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "run_idle.sh: $tool is missing (scripts/setup-debian.sh)" >&2; exit 1; }
done
seconds=${TARVONEL_IDLE_SECONDS:-30}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(tr -dc '0-9' <"$work/display")
dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 1

one_run() {
    local run=$work/program-$1
    mkdir -p "$run"
    cp "$binary" "$run/tarvonel"
    (cd "$run" && exec ./tarvonel) >/dev/null 2>&1 &
    local pid=$!
    sleep "$seconds"
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" >>"$work/rss"
    awk '/^[0-9a-f]+-/ { name = $6 } /^Rss:/ { rss[name == "" ? "[anonymous]" : name] += $2 }
         END { for (n in rss) printf "%d %s\n", rss[n], n }' "/proc/$pid/smaps" | sort -rn | head -6 >"$work/largest"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}
for run in 1 2 3; do one_run "$run"; done

median=$(sort -n "$work/rss" | sed -n 2p)
# In kB as the system reports it, the unit the 40 MB target was set in (the landed program: 50,440 kB).
verdict=$(awk -v k="$median" 'BEGIN { print (k <= 40000) ? "met" : "NOT met" }')
printf 'Idle in the tray after %s s, window hidden (median of 3): %s kB resident (target <= 40000 kB: %s); runs %s kB\n' \
    "$seconds" "$median" "$verdict" "$(sort -n "$work/rss" | paste -sd' ')"
printf '  largest: %s\n' "$(awk '{ printf "%s%s %.1f MB", (NR > 1 ? ", " : ""), $2, $1 / 1024 }' "$work/largest")"
