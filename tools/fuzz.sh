#!/usr/bin/env bash
# Builds the sanitizer build with clang in build-fuzz/ (address and
# undefined-behaviour sanitizers, coverage over the engine's code too; a Debug
# build, so that it also shows that every build type links): the libFuzzer
# targets of tests/fuzz and the engine's test programs (core, platform,
# render, gui). Then runs each fuzz target for a short fixed time.
# HM_FUZZ_SECONDS sets the time per target (default 10); tools/sanitize.sh
# runs the engine's tests of this build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${HM_FUZZ_SECONDS:-10}"
shopt -s nullglob
targets=("$here"/tests/fuzz/*.cpp)
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz: no targets"; exit 0; fi
if ! command -v clang++ >/dev/null; then echo "fuzz: clang++ missing (tools/setup.sh installs it)" >&2; exit 1; fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/hollowmere-ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_COMPILERCHECK=content
export CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DHM_FUZZ=ON -DHM_TESTS=ON -DHM_BENCH=OFF >/dev/null
names=()
for t in "${targets[@]}"; do names+=("fuzz_$(basename "$t" .cpp)"); done
fuzz_start=$(date +%s)
cmake --build "$build" -j"$(nproc)" --target "${names[@]}" test_core test_platform test_render test_gui
if [ -n "${HM_FUZZ_PHASES:-}" ]; then echo "phase: sanitizer-build $(( $(date +%s) - fuzz_start ))"; fi
fuzz_start=$(date +%s)
# shellcheck source=sanitizers/env.sh
. "$here/tools/sanitizers/env.sh"
for t in "${targets[@]}"; do
  n="fuzz_$(basename "$t" .cpp)"
  corpus="$build/corpus/$n"; mkdir -p "$corpus"
  seeds="$here/tests/fuzz/seeds/${n#fuzz_}"
  echo "fuzz: $n for ${seconds}s"
  ( cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "./tests/$n" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=0 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 3 )
done
echo "fuzz: all targets ran without a finding"
if [ -n "${HM_FUZZ_PHASES:-}" ]; then echo "phase: fuzz $(( $(date +%s) - fuzz_start ))"; fi
