#!/usr/bin/env bash
# Makes the sounds of the hidden-object boxes (content/ispy/ch2) with sox: a
# drawer sliding out (a rising scrape) and in (a falling scrape ending in a
# knock), a lid or door turning open (a rising creak) and shut (a falling
# creak and a soft knock). The files are committed; run this only to remake
# them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/content/ispy/ch2"
mkdir -p "$out"
s() { sox -D -V1 "$@"; }
s -n -r 44100 -c 1 "$out/box_out.ogg" synth 0.22 brownnoise band 900 600 fade q 0.02 0.22 0.08 vol 0.7
s -n -r 44100 -c 1 "$out/box_in.ogg" synth 0.16 brownnoise band 600 400 fade q 0.01 0.16 0.04 : \
  synth 0.08 sine 110 fade q 0.002 0.08 0.06 vol 0.7
s -n -r 44100 -c 1 "$out/box_rotate_out.ogg" synth 0.35 sawtooth 180-420 tremolo 28 80 band 500 300 \
  fade q 0.03 0.35 0.1 vol 0.5
s -n -r 44100 -c 1 "$out/box_rotate_in.ogg" synth 0.3 sawtooth 380-160 tremolo 24 80 band 450 300 \
  fade q 0.03 0.3 0.08 : synth 0.07 sine 95 fade q 0.002 0.07 0.05 vol 0.5
