#!/usr/bin/env bash
# Times a CI run as a new machine makes it: clones this project afresh into a
# temporary folder, runs .ci/run there with ccache off and an empty build, and
# prints how long each phase took (the phase lines that tools/test.sh writes)
# and the whole run.
#   tools/ci_time.sh [--cores N] [--keep]
# --cores N pins the run to the first N cores (taskset), --keep leaves the
# clone in place. The full log is written beside the clone as ci.log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores=""; keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: tools/ci_time.sh [--cores N] [--keep]" >&2; exit 2 ;;
  esac
done
work="$(mktemp -d "${TMPDIR:-/tmp}/hm-ci-time.XXXXXX")"
git clone -q "$here" "$work/clone"
pin=()
if [ -n "$cores" ]; then
  command -v taskset >/dev/null || { echo "ci_time: taskset missing" >&2; exit 1; }
  pin=(taskset -c "0-$((cores - 1))")
fi
log="$work/ci.log"
start=$(date +%s)
status=0
( cd "$work/clone" && CCACHE_DISABLE=1 HOME="$work/home" "${pin[@]}" bash .ci/run ) >"$log" 2>&1 || status=$?
total=$(( $(date +%s) - start ))
echo "ci_time: ${cores:-all} cores, exit status $status, log $log"
printf '%-22s %8s\n' phase seconds
grep -E '^phase: ' "$log" | awk '{ printf "%-22s %8s\n", $2, $3 }'
printf '%-22s %8s  (%d min %d s)\n' total "$total" $((total / 60)) $((total % 60))
tail -n 3 "$log"
if [ "$keep" -eq 0 ]; then rm -rf "$work/clone" "$work/home"; fi
exit "$status"
