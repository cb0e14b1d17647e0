#!/usr/bin/env bash
# Runs the tests of the engine and the game (labels core, platform, render,
# gui, game) of the sanitizer build (build-fuzz/, made by tools/fuzz.sh) under
# the address (with leak checking) and undefined-behaviour sanitizers. Any
# report ends its test with a failure. The end-to-end tests run in the
# ordinary build only.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_FUZZ_BUILD_DIR:-$here/build-fuzz}"
if [ ! -f "$build/build.ninja" ]; then echo "sanitize: no sanitizer build; run tools/fuzz.sh first" >&2; exit 1; fi
# shellcheck source=sanitizers/env.sh
. "$here/tools/sanitizers/env.sh"
cd "$build"
# A fresh build has no timings of earlier runs: the kept ones
# (tests/sanitizer_ctest_costs.txt, CTest's own format) start the longest
# entries first, so that none is left to run alone at the end.
mkdir -p Testing/Temporary
if [ ! -f Testing/Temporary/CTestCostData.txt ]; then
  cp "$here/tests/sanitizer_ctest_costs.txt" Testing/Temporary/CTestCostData.txt
fi
echo "sanitize: the engine's and the game's tests under the address and undefined-behaviour sanitizers"
ctest --output-on-failure -j"$(nproc)" --timeout 600 -L '^(core|platform|render|gui|game)$'
