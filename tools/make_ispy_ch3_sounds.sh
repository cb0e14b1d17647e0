#!/usr/bin/env bash
# Makes the three sounds the bell of the third hidden-object scene chooses
# from (content/ispy/ch3) with sox: a low hum, a bird-like chirp and a soft
# chime. The files are committed; run this only to remake them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/content/ispy/ch3"
mkdir -p "$out"
s() { sox -D -V1 "$@"; }
s -n -r 44100 -c 1 "$out/hum.ogg" synth 2.5 sine 110 sine 165 remix - tremolo 5 40 fade q 0.3 2.5 0.8 vol 0.5
s -n -r 44100 -c 1 "$out/chirp.ogg" synth 0.12 sine 2400-3200 : synth 0.08 sine 0 : synth 0.12 sine 2600-3400 \
  fade q 0.01 0.12 0.05 vol 0.4
s -n -r 44100 -c 1 "$out/chime.ogg" synth 2 pluck C6 pluck G6 remix - fade q 0.005 2 1.5 vol 0.5
