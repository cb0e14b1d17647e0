#!/usr/bin/env bash
# Sets up, builds and starts the game on content/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
"$here/tools/setup.sh"
"$here/tools/build.sh"
if [ -x "$build/Hollowmere" ]; then
  exec "$build/Hollowmere" "$@"
elif [ -x "$build/hm_engine_run" ]; then
  exec "$build/hm_engine_run" "$here/content" "$@"
else
  echo "Built. There is no program to start yet: the application comes with the next steps."
fi
