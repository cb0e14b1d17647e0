#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with CTest's summary line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
"$here/tools/setup.sh"
"$here/tools/build.sh"
# The sanitizer build: fuzz targets first, then the test suite under the
# sanitizers; the ordinary build's test run comes last.
if [ -x "$here/tools/fuzz.sh" ]; then "$here/tools/fuzz.sh"; "$here/tools/sanitize.sh"; fi
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
