#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with CTest's summary line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
"$here/tools/setup.sh"
"$here/tools/build.sh"
if [ -x "$here/tools/fuzz.sh" ]; then "$here/tools/fuzz.sh"; fi
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
