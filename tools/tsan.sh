#!/usr/bin/env bash
# Builds the game program under the thread sanitizer with clang in
# build-tsan/ (-O1, line tables; nothing but the game and the libraries it
# links), then runs its few starts (CTest label tsan, tests/tsan) from the
# ordinary build, configured to start that program: to the main menu, into
# the ranch, and closed while it loads, each in a real window on the shipped
# content. The loader and the preload work beside the frames there, so races
# between them show; any report of the sanitizer fails its start.
# HM_TSAN_CONFIGURE_ONLY=1 configures build-tsan and stops; HM_TSAN_BUILD_ONLY=1
# builds it and stops (the test command runs the starts with the other tests).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_TSAN_BUILD_DIR:-$here/build-tsan}"
if ! command -v clang++ >/dev/null; then echo "tsan: clang++ missing (tools/setup.sh installs it)" >&2; exit 1; fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/hollowmere-ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_COMPILERCHECK=content
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros
# -O1 compiles faster than -O2 and keeps the starts fast enough; NDEBUG as in
# the shipped build, so that the same code runs. The drawing device checks the
# thread of every call, as in the other test builds.
flags="-O1 -gline-tables-only -DNDEBUG -fsanitize=thread -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DHM_TESTS=OFF -DHM_BENCH=OFF -DHM_GL_THREAD_CHECK=ON >/dev/null
if [ -n "${HM_TSAN_CONFIGURE_ONLY:-}" ]; then exit 0; fi
start=$(date +%s)
cmake --build "$build" -j"$(nproc)" --target Hollowmere
if [ -n "${HM_TSAN_PHASES:-}" ]; then echo "phase: tsan-build $(( $(date +%s) - start ))"; fi
if [ -n "${HM_TSAN_BUILD_ONLY:-}" ]; then exit 0; fi
ordinary="${HM_BUILD_DIR:-$here/build}"
"$here/tools/build.sh" -DHM_TSAN_GAME="$build/Hollowmere"
ctest --test-dir "$ordinary" --output-on-failure -j2 -L '^tsan$'
