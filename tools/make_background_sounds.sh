#!/usr/bin/env bash
# Makes the ambient sounds of the match-3 background (content/background)
# with sox: bird chirps, a soft wind loop, a brook loop and a creak of the
# windmill, and the plane's engine. The files are committed; run this only to
# remake them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/content/background"
mkdir -p "$out"
s() { sox -D -V1 "$@"; }

# Two quick rising chirps and a lower answer.
s -n -r 44100 -c 1 "$out/bg_birds.ogg" \
  synth 0.09 sine 2600-3400 fade q 0.01 0.09 0.04 : synth 0.05 sine 0 : \
  synth 0.09 sine 2700-3600 fade q 0.01 0.09 0.04 : synth 0.12 sine 0 : \
  synth 0.16 sine 2300-1900 fade q 0.01 0.16 0.08 vol 0.5
# Loops: noise shaped into wind and running water, faded at both ends so the
# seam is quiet.
s -n -r 44100 -c 2 "$out/bg_wind.ogg" synth 4 pinknoise lowpass 500 tremolo 0.25 40 fade q 0.3 4 0.3 vol 0.35
s -n -r 44100 -c 2 "$out/bg_brook.ogg" synth 3 brownnoise highpass 300 lowpass 2400 tremolo 3 20 \
  fade q 0.2 3 0.2 vol 0.3
s -n -r 44100 -c 1 "$out/bg_creak.ogg" synth 0.35 sawtooth 180-120 lowpass 900 fade q 0.03 0.35 0.15 vol 0.4
# The plane's engine: a buzzing drone looped while it flies, faded at both
# ends so the seam is quiet.
s -n -r 44100 -c 1 "$out/bg_plane.ogg" synth 2 sawtooth 95 synth 2 square mix 190 lowpass 1200 \
  tremolo 24 30 fade q 0.05 2 0.05 vol 0.3
