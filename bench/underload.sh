#!/bin/bash
# Runs a benchmark command under a load made with stress-ng, then prints
# the load the machine had while the command ran.
#
#     bench/underload.sh quiet|light|heavy COMMAND [ARGUMENT...]
#
#   quiet  no load of our own (the machine's own load is printed all the same)
#   light  stress-ng --cpu $((2*$(nproc)))                               twice as many CPU-bound processes as cores
#   heavy  stress-ng --cpu $((4*$(nproc))) --vm 4 --vm-bytes 256M       four times as many, and memory pressure
#
# For example, from build/bench:
#     ../../bench/underload.sh heavy ./bench_preview edits 7
#
# The load starts UNDERLOAD_WARMUP seconds (default 5) before the command
# and ends with it. The load average is sampled every 2 s while the command
# runs: the 1-minute load average (which lags) and the number of runnable
# processes at the sample (procs_running of /proc/stat). The exit status
# is the command's.

set -u

usage() {
    echo "usage: $0 quiet|light|heavy COMMAND [ARGUMENT...]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
level=$1
shift
cores=$(nproc)
case "$level" in
quiet) load=() ;;
light) load=(--cpu $((2 * cores))) ;;
heavy) load=(--cpu $((4 * cores)) --vm 4 --vm-bytes 256M) ;;
*) usage ;;
esac

stress=""
sampler=""
samples=$(mktemp)
stop() {
    [ -n "$sampler" ] && kill "$sampler" 2>/dev/null && wait "$sampler" 2>/dev/null
    # stress-ng ends its workers when it is told to end.
    [ -n "$stress" ] && kill -TERM "$stress" 2>/dev/null && wait "$stress" 2>/dev/null
    sampler=""
    stress=""
}
trap 'stop; rm -f "$samples"' EXIT
trap 'exit 130' INT TERM

if [ ${#load[@]} -gt 0 ]; then
    command -v stress-ng >/dev/null || { echo "$0: stress-ng is not installed" >&2; exit 2; }
    stress-ng "${load[@]}" --quiet &
    stress=$!
    sleep "${UNDERLOAD_WARMUP:-5}"
fi

(
    while :; do
        read -r one _ < /proc/loadavg
        running=$(awk '$1 == "procs_running" { print $2 }' /proc/stat)
        echo "$one $running"
        sleep 2
    done
) > "$samples" &
sampler=$!

started=$(date +%s)
"$@"
status=$?
ended=$(date +%s)
read -r one five fifteen _ < /proc/loadavg
stop

echo "load: $level on $cores cores${load[*]:+ (stress-ng ${load[*]})}, for $((ended - started)) s"
awk -v one="$one" -v five="$five" -v fifteen="$fifteen" '
    { n++; l += $1; r += $2; if ($1 > lmax) lmax = $1; if ($2 > rmax) rmax = $2 }
    END {
        if (n) printf "load average while it ran (%d samples): 1-minute mean %.1f, max %.1f; runnable processes mean %.1f, max %d\n", n, l / n, lmax, r / n, rmax
        printf "load average at the end: %s %s %s\n", one, five, fifteen
    }' "$samples"
exit $status
