#!/usr/bin/env bash
# Sets up, builds and starts the game on content/. Like an installer it
# first records where the game's programs are (InstallPath in the game's
# settings folder, where the screensaver choice looks for the screensaver
# program), then starts the game from the content folder, which holds
# Settings.xml. Arguments go to the game (for example /screensaver).
#
# --premium (first argument) starts the premium edition (extras, bonus
# levels, the quest guide, more manors) on the same content: the game is
# started from a folder in the build holding a Settings.xml made from
# content/Settings.xml with premium="true" and the data path pointing at
# content/. Nothing of content/ is copied or changed.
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

if [ "${1:-}" = "--premium" ]; then
  shift
  premium="$build/premium"
  mkdir -p "$premium"
  sed -e 's/premium="[^"]*"/premium="true"/' \
      -e "s|path=\"[^\"]*\"|path=\"$here/content\"|" \
      "$here/content/Settings.xml" > "$premium/Settings.xml"
  cd "$premium"
else
  cd "$here/content"
fi
exec "$build/Hollowmere" "$@"
