#!/usr/bin/env bash
# Configures and builds the project into build/ (or $HM_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/hollowmere-ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_COMPILERCHECK=content
export CCACHE_NOHASHDIR=1
# Files compiled with a precompiled header are cached too.
export CCACHE_SLOPPINESS=pch_defines,time_macros
# Options given (-DNAME=VALUE) apply to a build configured before as well.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
