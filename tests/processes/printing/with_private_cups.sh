#!/usr/bin/env bash
# Runs a command against a CUPS server of its own, so tests print for real without touching the
# machine's printing.
#   with_private_cups.sh [--queues N] -- command [arguments...]
# Everything lives in one temporary folder: configuration, spool, logs, socket and the PDF output.
# cupsd runs as a child in the foreground with configuration files of its own; the command gets
#   CUPS_SERVER             the server's socket (for the command only)
#   TARVONEL_TEST_PRINTERS  the queue names, blank-separated; the first is the default
#   TARVONEL_TEST_PDF_DIR   the output folder: the PDFs of queue Q land in $TARVONEL_TEST_PDF_DIR/Q/
#   TARVONEL_TEST_NO_PRINTER=1 when there are no queues
# The queues are PDF printers:
#   cups-pdf   (when root, the normal case in CI): the cups-pdf backend with the Debian PDF driver.
#              The backend reads its settings only from /etc/cups; the script adds one file of its
#              own there for the run, /etc/cups/cups-pdf-tarvonel-test-<pid>-<n>.conf, that no
#              other queue uses, and removes it at the end. No existing file or queue is changed.
#   file       (when cups-pdf cannot run: not root, or confined by AppArmor): a file device that
#              keeps the PDF the program sent, through a pass-through driver (pdf-file.ppd).
# TARVONEL_PRINT_QUEUE_KIND=cups-pdf|file forces a kind.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
queues=1
while (($#)); do
    case $1 in
    --queues) queues=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "with_private_cups: unknown option $1" >&2; exit 2 ;;
    esac
done
(($#)) || { echo "with_private_cups: no command given" >&2; exit 2; }

for tool in cupsd lpadmin lpstat; do
    if ! command -v "$tool" >/dev/null && [[ ! -x /usr/sbin/$tool ]]; then
        echo "with_private_cups: $tool is missing; run scripts/setup-debian.sh (scripts/packages/printing.txt)" >&2
        exit 1
    fi
done
export PATH=$PATH:/usr/sbin

cups_pdf_backend=/usr/lib/cups/backend/cups-pdf
cups_pdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
instance_prefix=tarvonel-test
cups_pdf_usable() {
    ((EUID == 0)) && [[ -x $cups_pdf_backend && -f $cups_pdf_ppd && -d /etc/cups ]] || return 1
    # An AppArmor profile keeps cups-pdf from writing anywhere but its default folders.
    if [[ -r /sys/kernel/security/apparmor/profiles ]] &&
        grep -q "backend/cups-pdf (enforce)" /sys/kernel/security/apparmor/profiles; then
        return 1
    fi
}
kind=${TARVONEL_PRINT_QUEUE_KIND:-}
if [[ -z $kind ]]; then
    if cups_pdf_usable; then kind=cups-pdf; else kind="file"; fi
fi

# Settings files of earlier runs that were killed before they could clean up.
if [[ $kind == cups-pdf ]]; then
    for stale in /etc/cups/cups-pdf-"$instance_prefix"-*.conf; do
        [[ -e $stale ]] || continue
        pid=${stale#/etc/cups/cups-pdf-"$instance_prefix"-}
        pid=${pid%%-*}
        kill -0 "$pid" 2>/dev/null || rm -f "$stale"
    done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvonel-cups.XXXXXX")
cupsd_pid=
instance_files=()
cleanup() {
    local status=$?
    if [[ -n $cupsd_pid ]] && kill -0 "$cupsd_pid" 2>/dev/null; then
        kill -TERM "$cupsd_pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    if ((status != 0)) && [[ -f $work/log/error_log ]]; then
        echo "with_private_cups: last lines of the server's log:" >&2
        grep -v '^D' "$work/log/error_log" | tail -n 20 >&2 || true
    fi
    ((${#instance_files[@]})) && rm -f "${instance_files[@]}"
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The filters run as the server's unprivileged user: it must reach the spool.
chmod 755 "$work"
mkdir -p "$work"/{conf,spool/tmp,cache,state,log,pdf,ssl,client,home,cups-pdf}
chmod 755 "$work/pdf" "$work/cups-pdf"
socket=$work/cups.sock

cat >"$work/conf/cupsd.conf" <<EOF
LogLevel debug
MaxLogSize 0
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
ServerKeychain $work/ssl
FileDevice Yes
SystemGroup $(id -gn)
EOF

# Bounded even if this script is killed outright: the server ends on its own after an hour.
timeout --kill-after=10 3600 cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" \
    >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

export CUPS_SERVER=$socket
ready=
for _ in $(seq 200); do
    if [[ -S $socket ]] && lpstat -r >/dev/null 2>&1; then ready=1; break; fi
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $ready ]]; then
    echo "with_private_cups: the private CUPS server did not start" >&2
    cat "$work/log/cupsd.out" >&2 || true
    exit 1
fi

names=()
for ((n = 1; n <= queues; n++)); do
    queue=tarvonel-pdf-$n
    out=$work/pdf/$queue
    mkdir -p "$out"
    chmod 755 "$out"
    if [[ $kind == cups-pdf ]]; then
        instance=$instance_prefix-$$-$n
        conf=/etc/cups/cups-pdf-$instance.conf
        instance_files+=("$conf")
        cat >"$conf" <<EOF
Out $out
AnonDirName $out
Spool $work/cups-pdf/spool
GSTmp $work/cups-pdf
Log $work/log
LogType 7
Grp $(id -gn)
EOF
        # pdftocairo keeps the fonts' text, so the produced PDF still reads as the report.
        lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -P "$cups_pdf_ppd" \
            -o pdftops-renderer-default=pdftocairo 2>/dev/null
    else
        lpadmin -p "$queue" -E -v "file://$out/$queue.pdf" -P "$here/pdf-file.ppd" 2>/dev/null
    fi
    names+=("$queue")
done
((${#names[@]})) && lpadmin -d "${names[0]}"

# The command sees this server only: no settings of the machine's own client or of the user.
unset PRINTER LPDEST
env CUPS_SERVER="$socket" CUPS_SERVERROOT="$work/client" HOME="$work/home" \
    TARVONEL_TEST_PRINTERS="${names[*]}" TARVONEL_TEST_PDF_DIR="$work/pdf" TARVONEL_TEST_PRINT_KIND="$kind" \
    TARVONEL_TEST_NO_PRINTER=$((${#names[@]} == 0 ? 1 : 0)) \
    "$@"
