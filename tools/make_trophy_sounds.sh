#!/usr/bin/env bash
# Makes the trophy room's sounds (content/trophies) with sox: the jingle of a
# trophy that appears, the soft chime when the mouse comes over a trophy on
# its shelf and the click that sends it to the middle. The files are
# committed; run this only to remake them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/content/trophies"
mkdir -p "$out"
s() { sox -D -V1 "$@"; }
s -n -r 44100 -c 2 "$out/trophy_appear.ogg" \
  synth 0.18 pluck C5 pluck E5 : synth 0.18 pluck E5 pluck G5 : synth 0.5 pluck G5 pluck C6 vol 0.6
s -n -r 44100 -c 1 "$out/trophy_under_mouse.ogg" synth 0.12 sine 1800 fade q 0.005 0.12 0.1 vol 0.25
s -n -r 44100 -c 1 "$out/click_on_trophy.ogg" synth 0.08 pluck A5 fade q 0.001 0.08 0.05 vol 0.6
# The description panel coming in and going out, and the soft crackle of the
# lantern that TrophyRoomSounds.txt plays now and then.
s -n -r 44100 -c 1 "$out/push_trophy_panel.ogg" synth 0.25 sine 300-700 fade q 0.01 0.25 0.12 vol 0.35
s -n -r 44100 -c 1 "$out/pop_trophy_panel.ogg" synth 0.25 sine 700-300 fade q 0.01 0.25 0.12 vol 0.35
s -n -r 44100 -c 1 "$out/trophy_room_crackle.ogg" synth 1.2 brownnoise tremolo 9 90 fade q 0.2 1.2 0.4 vol 0.12
