#!/usr/bin/env bash
# Runs the end-to-end label as a busy player's machine would meet it: the
# tests at ctest -j3 pinned to two cores, while a parallel build (-j2, no
# compiler cache, cleaned and started again until the tests end) compiles
# the game's libraries on the same two cores. The driver's threads stay on.
#
#   tools/e2e_under_load.sh BUILD CORES [PASSES]
#
# BUILD is a configured and built build folder of its own (the runs write
# their profiles and logs into it; two passes side by side need two), CORES
# a taskset list such as 2,3. Each pass writes BUILD/e2e-load/passN.log;
# the script stops at the first pass that fails and exits 1.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
cores="$2"
passes="${3:-1}"
out="$build/e2e-load"
load="$out/load-build"
mkdir -p "$out"
if [ ! -f "$load/build.ninja" ]; then
  cmake -S "$here" -B "$load" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER= -DHM_TESTS=OFF -DHM_BENCH=OFF >/dev/null
fi
stop="$out/stop"
rm -f "$stop"
(
  export CCACHE_DISABLE=1
  while [ ! -f "$stop" ]; do
    ninja -C "$load" -t clean >/dev/null
    taskset -c "$cores" ninja -C "$load" -j2 hm_core hm_render hm_mm hm_gui hm_app hm_game >/dev/null 2>&1 || true
  done
) &
builder=$!
trap 'touch "$stop"; kill "$builder" 2>/dev/null || true; wait "$builder" 2>/dev/null || true' EXIT
for ((n = 1; n <= passes; n++)); do
  start=$(date +%s)
  if taskset -c "$cores" ctest --test-dir "$build" -L e2e -j3 --output-on-failure >"$out/pass$n.log" 2>&1; then
    echo "pass $n on cores $cores: all passed in $(( $(date +%s) - start )) s ($(grep -o '[0-9]*% tests passed.*' "$out/pass$n.log" || true))"
  else
    echo "pass $n on cores $cores: FAILED after $(( $(date +%s) - start )) s, see $out/pass$n.log"
    grep -E '\*\*\*Failed|\*\*\*Exception|Timeout' "$out/pass$n.log" || true
    exit 1
  fi
done
