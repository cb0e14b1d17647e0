#!/usr/bin/env bash
# The gallery: plays the game on content/ in a real window on a private X
# display, fed clicks as a new player makes them, and writes a PNG of each
# screen it passes into a folder. With --docs it also writes the small
# pictures of the main screens (half size) into docs/screens/.
#
#   tools/screens.sh [--premium] [--docs] [OUTDIR]   (default OUTDIR: build/screens)
#
# Builds first (tools/build.sh) unless HM_SKIP_BUILD=1. Needs Xvfb (the
# test command's set-up installs it) and python3.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
premium=false
docs=""
out=""
for arg in "$@"; do
  case "$arg" in
    --premium) premium=true ;;
    --docs) docs="$here/docs/screens" ;;
    -*) echo "usage: $0 [--premium] [--docs] [OUTDIR]" >&2; exit 2 ;;
    *) out="$arg" ;;
  esac
done
out="${out:-$build/screens}"
[ "${HM_SKIP_BUILD:-0}" = 1 ] || "$here/tools/build.sh" -DHM_UNIT_TESTS=OFF >/dev/null
game="$build/Hollowmere"
[ -x "$game" ] || { echo "no game program in $build" >&2; exit 1; }
mkdir -p "$out"

home="$(mktemp -d /tmp/hm_screens_XXXXXX)"
xpid=""
cleanup() { [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT

# A private display.
for n in $(seq 300 399); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  sleep 1
  if kill -0 "$xpid" 2>/dev/null; then display=":$n"; break; fi
  xpid=""
done
[ -n "$xpid" ] || { echo "no X display could be started" >&2; exit 1; }

run="$home/run"
user="$home/data/Brevant Entertainment/Hollowmere"
mkdir -p "$run" "$user" "$home/shots"
cat > "$run/Settings.xml" <<EOF
<Settings path="$here/content" locale="English" textSpeed="1.0" codepage="0" ignoreSpaces="false" numOfSplashes="0" useCompressedData="false" forceNativeResolution="false" loadStream="true" premium="$premium" SitePath="https://example.org/" GoToSite="false" saveGfxFileInfo="false"/>
EOF

# A click at the logical point (y grows upwards) over frames f to f + 4.
click() { echo "$1 move $2 $3"; echo "$(($1 + 2)) down $2 $3"; echo "$(($1 + 4)) up $2 $3"; }
shot() { echo "$1 shot $home/shots/$2.ppm"; }

play() {   # play FEED: one run of the game with the feed, on the profile as it stands
  printf '%s\n' "$1" > "$home/feed.txt"
  (cd "$run" && env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
     DISPLAY="$display" ALSOFT_DRIVERS=null HM_INPUT_FEED="$home/feed.txt" \
     timeout 600 "$game" >"$home/stdout.txt" 2>"$home/stderr.txt") ||
    { echo "the game ended badly; its log: $user/log.htm" >&2; cp "$user/log.htm" "$out/" 2>/dev/null || true; }
}

past_load() { echo "66 down 512 300"; echo "67 up 512 300"; }

# The first run, a new player: the load screen, the main menu, the trophy
# room, options and credits, the shop and its eye view, the first match-3
# level, its statistics, and the letter back in the shop.
play "$(shot 30 load_screen; past_load
shot 140 main_menu
click 150 864 415; shot 330 trophy_room; echo "340 key 27"
click 430 160 380; shot 510 options
click 520 140 118; shot 705 credits
click 720 512 384; click 800 140 58
click 880 160 470; shot 980 shop
click 990 972 722; shot 1050 ranch
click 1060 512 600
click 1120 890 50; echo "1130 wait The board of Match3 Level"; shot 1240 match3_level
echo "1250 test win"; shot 1950 statistics
click 2200 512 204; shot 2440 shop_after_level
click 2500 950 678; shot 2640 letter
echo "2700 quit")"

profile="$user/GameInfo.xml"
[ -f "$profile" ] || { echo "the first run saved no profile" >&2; exit 1; }

# The second run: the shop's design mode with its first tutorial, the
# strip once the tutorial is closed, and the help over it.
play "$(past_load; click 70 160 470; click 150 150 55; shot 220 design
click 230 477 361; shot 290 design_strip
click 300 904 722; shot 370 help
echo "400 quit")"

# The third run: the next level is a hidden-object level; its how-to-play
# window, the level, and the shop again.
sed -i 's/"next level type" type="string" value="[a-z0-9A-Z]*"/"next level type" type="string" value="ISpy"/' "$profile"
play "$(past_load; click 70 160 470; click 150 890 50; shot 250 ispy_how_to_play
click 260 512 345; shot 420 ispy_level
echo "430 key 27"; shot 560 shop_again; echo "600 quit")"

# The fourth run: the main menu's more-games panel.
play "$(past_load; click 70 64 540; shot 160 more_games; echo "200 quit")"

# Every picture as a PNG (pure Python: zlib and the PNG chunks); with --docs
# the main screens at half size too.
python3 - "$home/shots" "$out" "${docs:-}" <<'PY'
import os, struct, sys, zlib
shots, out, docs = sys.argv[1], sys.argv[2], sys.argv[3]
main = ["main_menu", "shop", "match3_level", "statistics", "ispy_level", "ranch", "trophy_room"]

def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return w, h, parts[4][: w * h * 3]

def write_png(path, w, h, rgb):
    rows = b"".join(b"\0" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

def half(w, h, rgb):
    hw, hh = w // 2, h // 2
    outp = bytearray(hw * hh * 3)
    for y in range(hh):
        r0, r1 = (2 * y) * w * 3, (2 * y + 1) * w * 3
        for x in range(hw):
            a = 6 * x
            for c in range(3):
                s = rgb[r0 + a + c] + rgb[r0 + a + 3 + c] + rgb[r1 + a + c] + rgb[r1 + a + 3 + c]
                outp[(y * hw + x) * 3 + c] = s // 4
    return hw, hh, bytes(outp)

for name in sorted(os.listdir(shots)):
    if not name.endswith(".ppm"):
        continue
    base = name[:-4]
    w, h, rgb = read_ppm(os.path.join(shots, name))
    write_png(os.path.join(out, base + ".png"), w, h, rgb)
    if docs and base in main:
        os.makedirs(docs, exist_ok=True)
        write_png(os.path.join(docs, base + ".png"), *half(w, h, rgb))
    print(os.path.join(out, base + ".png"))
PY
if grep -qi 'color = red' "$user/log.htm" 2>/dev/null; then
  echo "log.htm has error lines: $user/log.htm (copied to $out)" >&2
  cp "$user/log.htm" "$out/"
fi
