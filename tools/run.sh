#!/usr/bin/env bash
# Sets up, builds and starts the game on content/. Like an installer it
# first records where the game's programs are (InstallPath in the game's
# settings folder, where the screensaver choice looks for the screensaver
# program), then starts the game from the content folder, which holds
# Settings.xml. Arguments go to the game (for example /screensaver).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
"$here/tools/setup.sh"
"$here/tools/build.sh"

if [ ! -x "$build/Hollowmere" ]; then
  echo "Built, but there is no game program in $build." >&2
  exit 1
fi

# InstallPath is a key before any [section] of registry.ini; every other
# line of the file stays.
config="${XDG_CONFIG_HOME:-$HOME/.config}/Brevant Entertainment/Hollowmere"
mkdir -p "$config"
ini="$config/registry.ini"
new="$(mktemp "$config/registry.ini.XXXXXX")"
{
  printf 'InstallPath=%s\n' "$build"
  if [ -f "$ini" ]; then
    awk '/^[[:space:]]*\[/ { top = 0 }
         BEGIN { top = 1 }
         !(top && tolower($0) ~ /^[[:space:]]*installpath[[:space:]]*=/)' "$ini"
  fi
} > "$new"
mv "$new" "$ini"

cd "$here/content"
exec "$build/Hollowmere" "$@"
