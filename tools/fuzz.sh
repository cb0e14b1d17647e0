#!/usr/bin/env bash
# Builds the sanitizer build with clang in build-fuzz/ (address and
# undefined-behaviour sanitizers, coverage over the engine's code too; a Debug
# build, so that it also shows that every build type links): the libFuzzer
# targets of tests/fuzz and the test programs of the engine and the game
# (core, platform, render, gui, game); nothing else. The targets are one
# program, tests/hm_fuzz, which runs the target HM_FUZZ_TARGET names (the
# target's file name without ".cpp"). Then runs each fuzz target for a short
# fixed time, side by side. HM_FUZZ_SECONDS sets the time
# per target (default 10), HM_FUZZ_JOBS how many run at once (default: the
# cores); tools/sanitize.sh runs the tests of this build.
#
#   tools/fuzz.sh [--long] [TARGET...]
#
# TARGETs (file names of tests/fuzz without ".cpp") run only those targets.
# --long is the hunting run: only the fuzz program is built, each target runs
# 60 s (HM_FUZZ_SECONDS), three at a time (HM_FUZZ_JOBS), and an input may
# take 60 s before it counts as a hang. Every run keeps a target's corpus in
# build-fuzz/corpus/<target>/, runs every target even after a finding, writes
# the input of a finding to build-fuzz/findings/<target>/, prints its path,
# and ends with the list of findings (failing when there is one).
set -euo pipefail
long=""; chosen=()
for arg in "$@"; do
  case "$arg" in
    --long) long=1 ;;
    -*) echo "usage: tools/fuzz.sh [--long] [TARGET...]" >&2; exit 2 ;;
    *) chosen+=("$arg") ;;
  esac
done
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_FUZZ_BUILD_DIR:-$here/build-fuzz}"
runs="${HM_FUZZ_RUNS:-}"
if [ -n "$runs" ]; then seconds="${HM_FUZZ_SECONDS:-600}"
elif [ -n "$long" ]; then seconds="${HM_FUZZ_SECONDS:-60}"
else seconds="${HM_FUZZ_SECONDS:-10}"; fi
shopt -s nullglob
targets=("$here"/tests/fuzz/*.cpp)
if [ ${#chosen[@]} -gt 0 ]; then
  targets=()
  for n in "${chosen[@]}"; do
    n="${n%.cpp}"; n="${n#fuzz_}"
    if [ ! -f "$here/tests/fuzz/$n.cpp" ]; then echo "fuzz: no target $n in tests/fuzz" >&2; exit 2; fi
    targets+=("$here/tests/fuzz/$n.cpp")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz: no targets"; exit 0; fi
if ! command -v clang++ >/dev/null; then echo "fuzz: clang++ missing (tools/setup.sh installs it)" >&2; exit 1; fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/hollowmere-ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_COMPILERCHECK=content
export CCACHE_NOHASHDIR=1
# Files compiled with a precompiled header are cached too.
export CCACHE_SLOPPINESS=pch_defines,time_macros
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DHM_FUZZ=ON -DHM_TESTS=ON -DHM_BENCH=OFF -DHM_SUITES_PER_ENTRY=8 >/dev/null
# HM_FUZZ_CONFIGURE_ONLY: configure the build and stop (the test command does
# that beside the ordinary build).
if [ -n "${HM_FUZZ_CONFIGURE_ONLY:-}" ]; then exit 0; fi
# The targets that took longest last time start first (the times of this
# build's last run, else those kept in tests/fuzz/costs.txt), so that no long
# one is left to run alone at the end; targets without a time come last.
costs="$build/fuzz-times.txt"; [ -f "$costs" ] || costs="$here/tests/fuzz/costs.txt"
names=()
while read -r _ n; do names+=("fuzz_$n"); done < <(
  for t in "${targets[@]}"; do basename "$t" .cpp; done |
    awk -v costs="$costs" 'BEGIN { while ((getline line < costs) > 0) { split(line, f, " "); cost[f[1]] = f[2] } }
                           { print ($1 in cost ? cost[$1] : 0), $1 }' |
    sort -k1,1nr -k2,2 )
fuzz_start=$(date +%s)
if [ -n "$long" ]; then
  cmake --build "$build" -j"$(nproc)" --target hm_fuzz
else
  cmake --build "$build" -j"$(nproc)" --target hm_fuzz test_core test_platform test_render test_gui test_game
fi
if [ -n "${HM_FUZZ_PHASES:-}" ]; then echo "phase: sanitizer-build $(( $(date +%s) - fuzz_start ))"; fi
fuzz_start=$(date +%s)
# shellcheck source=sanitizers/env.sh
. "$here/tools/sanitizers/env.sh"
# The targets run side by side, as many at a time as there are cores; each
# keeps its own time. A fixed seed makes a run repeatable: a finding shows
# again on the next run of the same code. With HM_FUZZ_RUNS set (the test
# command sets it) each target instead tries its seeds and then that many
# inputs more, from a fresh corpus, whatever the machine's speed, so the same
# code gives the same verdict on every machine; HM_FUZZ_SECONDS is then only a
# generous cap, and one input may take a minute before it counts as hanging.
# A finding's input (crash-, leak-, timeout-, oom- and a hash) is written to
# build-fuzz/findings/<target>/ whatever folder the target works in; the log
# and the summary name it.
if [ -n "$long" ]; then jobs="${HM_FUZZ_JOBS:-3}"; else jobs="${HM_FUZZ_JOBS:-$(nproc)}"; fi
logs="$build/fuzz-logs"; rm -rf "$logs"; mkdir -p "$logs"
run_one() {
  local n="$1" corpus="$build/corpus/$1" seeds="$here/tests/fuzz/seeds/${1#fuzz_}"
  local findings="$build/findings/${1#fuzz_}"
  local extra=(); [ -d "$seeds" ] && extra=("$seeds")
  local limit=() what="${seconds}s" hang=10
  # A shared machine may take seconds over an input: the hunting run lets one
  # take a minute before it counts as hanging.
  [ -z "$long" ] || hang=60
  if [ -n "$runs" ]; then
    corpus="$build/corpus-fixed/$1"; rm -rf "$corpus"
    local count=0; [ -d "$seeds" ] && count=$(find "$seeds" -type f | wc -l)
    limit=(-runs=$((count + runs))); what="its $count seeds and $runs inputs"; hang=60
  fi
  mkdir -p "$corpus" "$findings"
  local started; started=$(date +%s)
  if ( cd "$build" && HM_FUZZ_TARGET="${n#fuzz_}" ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ./tests/hm_fuzz -seed=1 -max_total_time="$seconds" \
         "${limit[@]}" -timeout="$hang" -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$findings/" \
         "$corpus" "${extra[@]}" ) >"$logs/$n.log" 2>&1; then
    local done; done=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$logs/$n.log" | tail -n 1)
    if [ -z "$runs" ] || [ "${done:-0}" -ge "${limit[0]#-runs=}" ]; then
      echo "fuzz: $n ran $what without a finding"
    else
      echo "fuzz: $n stopped at its ${seconds}s cap without a finding"
    fi
    echo "${n#fuzz_} $(( $(date +%s) - started ))" >>"$logs/times.txt"
  else
    local input; input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$logs/$n.log" | tail -n 1)
    echo "fuzz: $n FOUND A FAULT (input: ${input:-none written}; log: $logs/$n.log):"; tail -n 60 "$logs/$n.log"
    echo "$n ${input:-none written}" >>"$logs/findings.txt"
  fi
}
export -f run_one
export build here seconds logs runs long
if [ ${#names[@]} -ne ${#targets[@]} ]; then echo "fuzz: ${#names[@]} of ${#targets[@]} targets listed" >&2; exit 1; fi
# Every target runs, a finding or not; the findings decide the end.
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
if [ -s "$logs/findings.txt" ]; then
  echo "fuzz: $(wc -l <"$logs/findings.txt") of ${#names[@]} targets found a fault (target, input):"
  sort "$logs/findings.txt"
  exit 1
fi
echo "fuzz: all targets ran without a finding"
# Only a run of every target replaces the times the next run starts by.
if [ ${#chosen[@]} -eq 0 ]; then sort -k2,2nr "$logs/times.txt" >"$build/fuzz-times.txt"; fi
echo "fuzz: ${#names[@]} targets in $(( $(date +%s) - fuzz_start )) s"
if [ -n "${HM_FUZZ_PHASES:-}" ]; then echo "phase: fuzz $(( $(date +%s) - fuzz_start ))"; fi
