#!/usr/bin/env bash
# Makes the sounds of the hidden-object scenes (content/ispy) with sox: a dull
# double knock for a click that finds nothing and a bright rising chime for a
# find. The files are committed; run this only to remake them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/content/ispy"
mkdir -p "$out"
s() { sox -D -V1 "$@"; }
s -n -r 44100 -c 1 "$out/wrong_click.ogg" synth 0.07 sine 160 fade q 0.004 0.07 0.05 : synth 0.03 sine 0 : \
  synth 0.07 sine 130 fade q 0.004 0.07 0.05 vol 0.6
s -n -r 44100 -c 1 "$out/found_item.ogg" synth 0.12 pluck E6 : synth 0.35 pluck B6 fade q 0.005 0.35 0.25 vol 0.6
# The hidden-object screen: a short rising jingle when a level begins, a
# three-note fanfare when it is complete, and a soft airy room tone that the
# level's sound cues loop.
s -n -r 44100 -c 1 "$out/level_begin.ogg" synth 0.18 pluck C5 : synth 0.18 pluck E5 : synth 0.4 pluck G5 \
  fade q 0.005 0.4 0.3 vol 0.6
s -n -r 44100 -c 1 "$out/level_end.ogg" synth 0.2 pluck G5 : synth 0.2 pluck C6 : synth 0.7 pluck E6 \
  fade q 0.005 0.7 0.5 vol 0.6
s -n -r 44100 -c 1 "$out/room_tone.ogg" synth 4 pinknoise lowpass 600 fade q 0.5 4 0.5 vol 0.08
