#!/usr/bin/env bash
# The gallery: runs the game on content/ in a real window on a private X
# display, several times with fed input, and writes a PNG of each screen it
# shows into a folder. It begins as a new player (fed clicks, from the
# shipped profile), but reaches most screens by shortcuts no player has: the
# feed's test actions "win" (a level won at once) and "find" (the ranch's
# search found), a profile edited between the runs (values set, purchases,
# stories told, saved games forgotten, the premium edition's ranch),
# developer mode and its keys. Its pictures show what each screen looks
# like, not that a player gets there (the end-to-end tests play that). The
# screens only the premium edition has (the quest guide, the extras) are
# shot in a premium run whatever the edition. With --docs it also writes the
# small pictures of the main screens (half size) into docs/screens/.
#
#   tools/screens.sh [--premium] [--docs] [OUTDIR]   (default OUTDIR: build/screens)
#
# Every run checks the layout of the texts it draws (HM_TEXT_CHECK): the
# faults it finds and the log's error lines are listed at the end.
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
edition() {   # edition true|false: the runs that follow play that edition
  cat > "$run/Settings.xml" <<EOF
<Settings path="$here/content" locale="English" textSpeed="1.0" codepage="0" ignoreSpaces="false" numOfSplashes="0" useCompressedData="false" forceNativeResolution="false" loadStream="true" premium="$1" SitePath="https://example.org/" GoToSite="false" saveGfxFileInfo="false"/>
EOF
}
edition "$premium"

# A click at the logical point (y grows upwards) over frames f to f + 4.
click() { echo "$1 move $2 $3"; echo "$(($1 + 2)) down $2 $3"; echo "$(($1 + 4)) up $2 $3"; }
shot() { echo "$1 shot $home/shots/$2.ppm"; }

runs=0
play() {   # play FEED: one run of the game with the feed, on the profile as it stands
  printf '%s\n' "$1" > "$home/feed.txt"
  runs=$((runs + 1))
  (cd "$run" && env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
     DISPLAY="$display" ALSOFT_DRIVERS=null HM_INPUT_FEED="$home/feed.txt" HM_TEXT_CHECK=1 \
     timeout 600 "$game" >"$home/stdout.txt" 2>"$home/stderr.txt") ||
    { echo "the game ended badly; its log: $user/log.htm" >&2; cp "$user/log.htm" "$out/" 2>/dev/null || true; }
  # Each run begins a new log: its faults are kept here, and the log of a
  # run that had any beside the pictures.
  if sed 's/<BR>/\n/g' "$user/log.htm" 2>/dev/null | grep -i 'color = red\|Text layout fault' |
    sed -e 's/<[^>]*>//g' -e "s/^/run $runs: /" >> "$home/faults.txt"; then
    cp "$user/log.htm" "$out/log_run$runs.htm" 2>/dev/null || true
  fi
}

past_load() { echo "66 down 512 300"; echo "67 up 512 300"; }

# The first run, a new player: the load screen, the main menu, the trophy
# room, options and credits, the shop and its eye view, the album on the
# way to the first match-3 level, the level with its first tip, its
# statistics, and the letter back in the shop.
play "$(shot 30 load_screen; past_load
shot 140 main_menu
click 150 864 415; shot 330 trophy_room; echo "340 key 27"
click 430 160 380; shot 510 options
click 520 140 118; shot 705 credits
click 720 512 384; click 800 140 58
click 880 160 470; shot 980 shop
click 990 972 722; shot 1050 ranch
click 1060 512 600
click 1120 890 50; echo "1126 wait Album: from the ranch to a level"; shot 1240 album_to_level
echo "1242 wait The board of Match3 Level"; shot 1600 match3_level
echo "1610 test win"; shot 2310 statistics
click 2560 512 204; shot 2800 shop_after_level
click 2860 950 678; shot 3000 letter
echo "3060 quit")"

profile="$user/GameInfo.xml"
[ -f "$profile" ] || { echo "the first run saved no profile" >&2; exit 1; }

# The second run: the shop's design mode with its first tutorial, the
# strip once the tutorial is closed, and the help over it.
play "$(past_load; click 70 160 470; click 150 150 55; shot 220 design
click 230 477 361; shot 290 design_strip
click 300 904 722; shot 370 help
echo "400 quit")"

# The shop with a slot's tool-tip and its price (the third slot's, for sale
# on the shipped ranch), the mouse resting on it.
play "$(past_load; click 70 160 470; echo "150 move 622 44"; echo "152 move 624 46"; shot 230 shop_price
echo "250 quit")"

# entry SCOPE NAME TYPE VALUE: sets a value of the profile, the player's
# (SCOPE player) or the game's (SCOPE game), adding it when it is missing.
entry() {
  python3 - "$profile" "$@" <<'PY'
import re, sys
path, scope, name, kind, value = sys.argv[1:]
text = open(path).read()
line = '<DataElem name="%s" type="%s" value="%s" />' % (name, kind, value)
owner = re.search(r"<Player [^>]*>" if scope == "player" else r"<GameInfo[^>]*>", text)
end = text.find("</Player>" if scope == "player" else "</GameInfo>", owner.end())
found = re.compile(r'<DataElem name="%s" [^>]*/>' % re.escape(name)).search(text, owner.end(), end)
if found:
    text = text[:found.start()] + line + text[found.end():]
else:
    text = text[:owner.end()] + "\n      " + line + text[owner.end():]
open(path, "w").write(text)
PY
}

# forget ELEMENT: removes a saved game's element (SavedLevel,
# SavedRanchISpy) from the profile, so that the menu's Play does not resume it.
forget() {
  python3 - "$profile" "$1" <<'PY'
import re, sys
path, element = sys.argv[1:]
text = open(path).read()
pattern = r"\s*<%s\b(?:[^>]*/>|.*?</%s>)" % (element, element)
open(path, "w").write(re.sub(pattern, "", text, flags=re.S))
PY
}

# The third run: the next level is a hidden-object level; its how-to-play
# window, the level, and the shop again, where the ranch's own search
# begins with its dialogue. Clicks end the dialogue, the counter panel
# rises over the ranch with the things to find, and the feed's "find"
# finds them all.
entry player "next level type" string ISpy
play "$(past_load; click 70 160 470; click 150 890 50; shot 250 ispy_how_to_play
click 260 512 345; shot 420 ispy_level
echo "430 key 27"; click 460 512 280; shot 600 shop_again
click 610 512 384; click 730 512 384; click 850 512 384; echo "860 wait RanchISpyLogic OnKillDialog"
echo "861 move 5 5"; shot 1040 ranch_search
echo "1050 test find"; echo "1051 wait RanchISpyLogic OnFindItem  1"; shot 1051 ranch_search_one_more
echo "1060 wait RanchISpyLogic OnEmptyItems"; echo "1180 quit")"

# The fourth run: the main menu's more-games panel, a game's description
# shown under the pointer.
play "$(past_load; click 70 64 540; echo "150 move 268 455"; echo "152 move 272 460"; shot 190 more_games
echo "200 quit")"

# The fifth run: the hidden-object level left in the third run forgotten
# (the menu's Play would resume it), the next level is a collector level:
# the level and its statistics. Back in the shop the ranch's second search
# begins: its things taken one by one where they are drawn, as a player
# clicks them, the last one left, and the "?" sending the hint jar's
# butterfly to it.
forget SavedLevel
entry player "next level type" string collector
play "$(past_load; click 70 160 470; click 150 890 50; echo "160 wait The board of Match3 Level"; echo "161 move 1010 380"
shot 270 collector_level; echo "280 test win"; shot 980 collector_statistics
click 1230 512 204; echo "1240 wait RanchISpyLogic Init Bug2"
click 1340 512 384; click 1460 512 384; click 1580 512 384
echo "1590 wait RanchISpyLogic OnKillDialog"; echo "1591 move 5 5"; shot 1700 ranch_search_bug2
echo "1710 test take"; echo "1800 wait RanchISpyLogic OnFindItem  4"
echo "1810 test take"; echo "1900 wait RanchISpyLogic OnFindItem  3"
echo "1910 test take"; echo "2000 wait RanchISpyLogic OnFindItem  2"
echo "2010 test take"; echo "2100 wait RanchISpyLogic OnFindItem  1"; echo "2101 move 5 5"
shot 2200 ranch_search_last; click 2210 904 722; echo "2220 move 5 5"; shot 2460 ranch_search_last_hint
echo "2470 quit")"

# The sixth run: the second search done, after another level the newspaper
# with the ranch's photo comes back in the shop.
entry player RanchISpyDoneBug2 bool 1
entry player RanchISpy string ""
forget SavedRanchISpy   # the search left in the fifth run
play "$(past_load; click 70 160 470; click 150 890 50; echo "160 wait The board of Match3 Level"
echo "280 test win"; echo "980 wait Match3Statistic: the screen shows"
click 1230 512 204; echo "1240 wait GetNewspaper RanchFoto"; echo "1241 move 5 5"; shot 1640 newspaper
echo "1680 quit")"

# The seventh run, in developer mode: Escape leaves the main menu for the
# demo layer, whose Players button loads the players screen behind the
# album.
entry game DevMode bool 1
play "$(past_load; echo "70 key 27"; click 130 812 174; shot 270 album; echo "500 quit")"
entry game DevMode bool 0

# The eighth run, in the premium edition: the main menu's extras, the
# wallpapers' plate (a desktop without an opener is told where they are),
# then the quest the profile stores and its guide.
edition true
entry player StartPlayQuest string Iter1History2
play "$(past_load; click 70 65 630; shot 200 extras; click 210 255 440; shot 260 extras_link_notice
echo "300 key 27"
click 400 160 470; echo "830 move 955 540"; click 832 959 540; echo "837 wait The quest guide is open"
echo "838 move 500 400"; shot 950 quest_guide; echo "980 quit")"
entry player StartPlayQuest string ""

# The extras' picture viewer, the pointer resting on its painting, and the
# manors panel with the player's ranch on its card.
play "$(past_load; click 70 65 630; echo "200 move 535 250"; click 202 540 250; echo "240 move 500 400"
echo "242 move 505 402"; shot 330 picture_viewer; echo "340 key 27"; echo "400 key 27"
click 460 562 61; shot 570 manors; echo "580 quit")"
edition "$premium"

# The load screen once loaded: the bees carry the sign away behind the
# click line. The main menu's help over it, then Options and their check
# boxes.
play "$(shot 190 load_screen_loaded; echo "230 down 512 300"; echo "231 up 512 300"
click 300 864 345; shot 420 help_menu; echo "430 quit")"

# The shop's "?" with its tool-tip under it, the pointer resting on it.
play "$(past_load; click 70 160 470; echo "150 move 900 720"; echo "152 move 904 722"; shot 230 shop_hint_tip
echo "240 quit")"

# The trophy room with every trophy on its shelf, and the first one on the
# panel with its title and text.
entry player TrophyProgress string 222222222222222222222
play "$(past_load; click 70 864 415; shot 250 trophy_room_won; click 260 137 618; shot 420 trophy_panel
echo "430 quit")"
entry player TrophyProgress string 000000000000000000000

# The whole ranch bought, seen through the eye, in both editions. ranch
# PROGRESS: the purchase levels of both ranches of the profile.
ranch() {
  python3 - "$profile" "$1" <<'PY'
import re, sys
path, progress = sys.argv[1:]
text = open(path).read()
text = re.sub(r'<Garden(Premium)?Progress value="[0-9]*"', lambda m: '<Garden%sProgress value="%s"' % (m.group(1) or "", progress), text)
# A run of the standard edition keeps only its own ranch: the premium
# edition's comes back with the design choices of the shipped profile.
if "<GardenPremiumProgress" not in text:
    premium = ('<NewPremiumPurchase name="Lantern"><Object progress="2" num="0" /></NewPremiumPurchase>'
               '<NewPremiumPurchase name="Hive"><Object progress="1" num="0" /></NewPremiumPurchase>'
               '<GardenPremiumProgress value="%s" />' % progress)
    text = re.sub(r'(<GardenProgress value="[0-9]*" />)', lambda m: m.group(1) + premium, text, count=1)
open(path, "w").write(text)
PY
}
cp "$profile" "$home/profile_before_ranch.xml"
ranch 12312312312312312312
entry player Cash int 20000
play "$(past_load; click 70 160 470; click 200 972 722; echo "206 move 5 300"; shot 330 ranch_full; echo "340 quit")"
ranch 12312312312312312312
edition true
play "$(past_load; click 70 160 470; click 200 972 722; echo "206 move 5 300"; shot 330 ranch_full_premium; echo "340 quit")"
edition "$premium"
cp "$home/profile_before_ranch.xml" "$profile"

# A bonus level of the premium edition won, its statistics with the stars
# it earned under the total.
edition true
python3 - "$profile" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
text = re.sub(r"<Bonuses\s*/>", '<Bonuses><level number="1" star="0" show="0" /></Bonuses>', text)
open(sys.argv[1], "w").write(text)
PY
play "$(past_load; click 70 65 630; click 200 870 450; click 340 235 460; echo "346 wait The board of Match3 Level"
echo "700 test win"; shot 1300 bonus_statistics; echo "1310 quit")"
edition "$premium"

# The story's photo of the great tree as a quest ends (the developer's key
# ends the quest at once; its overlay shows in the corners).
entry game DevMode bool 1
entry player StartPlayQuest string Iter1History2
play "$(past_load; click 70 160 470; echo "200 move 5 5"; echo "400 type /"; shot 650 quest_photo; echo "660 quit")"
entry game DevMode bool 0
entry player StartPlayQuest string ""

# The second chapter's phone call: chapter 1 told and the ranch at its
# second iteration, after a level the ranch hand on the phone with his
# bubble.
cp "$profile" "$home/profile_before_phone.xml"
entry player ISpyWonCh1 bool 1
entry player RanchISpyDoneBee bool 1
entry player RanchISpyDoneBug2 bool 1
python3 - "$profile" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
told = "".join('<History name="%s" />' % n for n in
               ["Bee", "Bug2", "Foto_MegaTree", "Iter1History2", "Letter1", "RanchFoto"])
text = re.sub(r"<HistoryInfo\s*/>|<HistoryInfo>.*?</HistoryInfo>", "<HistoryInfo>%s</HistoryInfo>" % told, text, flags=re.S)
if "<HistoryInfo>" not in text:
    text = text.replace("<Bonuses", "<HistoryInfo>%s</HistoryInfo><Bonuses" % told, 1)
open(sys.argv[1], "w").write(text)
PY
ranch 12312311111101010000
entry player "next level type" string collector
play "$(past_load; click 70 160 470; click 150 890 50; echo "160 wait The board of Match3 Level"
echo "280 test win"; echo "980 wait Match3Statistic: the screen shows"
click 1230 512 204; echo "1240 wait Vurir: phone call"; echo "1241 move 5 5"; shot 1540 phone_call
echo "1550 quit")"
cp "$home/profile_before_phone.xml" "$profile"

# The ending: the five chapters told and the whole ranch bought, after a
# level the end-of-game page, then the characters' last words under the
# fireworks, the arrow in the speaker's bubble asking for the click.
cp "$profile" "$home/profile_before_ending.xml"
for done in ISpyWonCh1 ISpyWonCh2 ISpyWonCh3 FirstISpyWon RanchISpyDoneBee RanchISpyDoneBug2; do
  entry player "$done" bool 1
done
python3 - "$profile" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
told = "".join('<History name="%s" />' % n for n in
               ["AfterQuest3", "AfterQuest5", "Bee", "Bug2", "Collector1", "Foto_Bridge", "Foto_Gamak",
                "Foto_MegaTree", "Letter1", "RanchFoto"] +
               ["Iter%dHistory%d" % (i, k) for i, last in ((1, 2), (2, 3), (3, 2), (4, 5), (5, 4))
                for k in range(1, last + 1) if (i, k) != (1, 1)])
text = re.sub(r"<HistoryInfo\s*/>|<HistoryInfo>.*?</HistoryInfo>", "<HistoryInfo>%s</HistoryInfo>" % told, text, flags=re.S)
if "<HistoryInfo>" not in text:
    text = text.replace("<Bonuses", "<HistoryInfo>%s</HistoryInfo><Bonuses" % told, 1)
open(sys.argv[1], "w").write(text)
PY
ranch 12312312312312312312
entry player "next level type" string match3
play "$(past_load; click 70 160 470; click 150 890 50; echo "160 wait The board of Match3 Level"
echo "280 test win"; echo "980 wait Match3Statistic: the screen shows"
click 1230 512 204; echo "1240 wait GetNewspaper EndOfGameNews"; click 1700 512 384
echo "1710 wait Dialogue OnEndRestoresRanch: phrase 1"; echo "1711 move 5 5"; shot 1900 last_words
echo "1910 quit")"
cp "$home/profile_before_ending.xml" "$profile"

# Every picture as a PNG (pure Python: zlib and the PNG chunks); with --docs
# the main screens at half size too.
python3 - "$home/shots" "$out" "${docs:-}" <<'PY'
import os, struct, sys, zlib
shots, out, docs = sys.argv[1], sys.argv[2], sys.argv[3]
main = ["main_menu", "shop", "match3_level", "statistics", "ispy_level", "ranch", "trophy_room",
        "options", "credits", "load_screen_loaded", "help_menu", "shop_hint_tip", "trophy_panel",
        "ranch_full", "ranch_full_premium", "ranch_search_one_more", "extras_link_notice",
        "bonus_statistics", "quest_photo", "ranch_search", "ranch_search_bug2", "ranch_search_last_hint",
        "phone_call", "collector_level", "design_strip", "extras", "picture_viewer", "manors", "last_words"]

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
if [ -s "$home/faults.txt" ]; then
  echo "the runs logged faults (copied to $out/faults.txt):" >&2
  cat "$home/faults.txt" >&2
  cp "$home/faults.txt" "$out/"
fi
