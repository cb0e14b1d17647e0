#!/usr/bin/env bash
# Makes the game's short sounds (content/sounds) and the sound test files
# (tests/data/sound) with sox, and the small Theora test video with
# tools/make_test_video.cpp. Needs sox with Ogg Vorbis support
# (libsox-fmt-base) and the libtheora/libvorbis development packages.
# The files are committed; run this only to remake them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
content="$here/content/sounds"
data="$here/tests/data/sound"
mkdir -p "$content" "$data"

# No dither: the test tones keep their exact shape (stream serial numbers
# still differ from run to run).
s() { sox -D -V1 "$@"; }

# --- game sounds ---------------------------------------------------------
s -n -r 44100 -c 1 "$content/click.ogg" synth 0.05 sine 1200 fade q 0.002 0.05 0.03 vol 0.6
s -n -r 44100 -c 1 "$content/chime.ogg" synth 0.6 pluck C6 fade q 0.005 0.6 0.4 vol 0.7
s -n -r 44100 -c 2 "$content/wind.ogg" synth 3 pinknoise lowpass 600 fade q 0.5 3 0.5 vol 0.3
# A short tune: four notes over a soft fifth, looping cleanly.
s -n -r 44100 -c 2 "$content/theme.ogg" \
  synth 0.5 pluck C4 pluck G4 : synth 0.5 pluck E4 pluck G4 : \
  synth 0.5 pluck G4 pluck C5 : synth 0.5 pluck E4 pluck C5 vol 0.5

# Button sounds of the engine's widgets: a short wooden click on a press and
# a soft high tick when the mouse comes over a button.
s -n -r 44100 -c 1 "$content/button_click.ogg" synth 0.06 pluck G5 fade q 0.001 0.06 0.04 vol 0.7
s -n -r 44100 -c 1 "$content/button_over.ogg" synth 0.04 sine 2400 fade q 0.002 0.04 0.03 vol 0.25

# The match-3 board's chips: a soft whoosh when two chips swap, a low
# double knock when a swap is undone, and a short thud when a chip lands.
m3="$here/content/match3"
mkdir -p "$m3"
s -n -r 44100 -c 1 "$m3/chip_swap.ogg" synth 0.18 pinknoise bandpass 1800 900 fade q 0.03 0.18 0.12 vol 0.5
s -n -r 44100 -c 1 "$m3/swap_wrong.ogg" synth 0.08 sine 220 fade q 0.005 0.08 0.05 : synth 0.04 sine 0 : \
  synth 0.08 sine 180 fade q 0.005 0.08 0.05 vol 0.6
s -n -r 44100 -c 1 "$m3/item_fall.ogg" synth 0.1 sine 140 fade q 0.002 0.1 0.08 vol 0.7
# A won level: a rising four-note jingle over the lowered music, and a
# bright shimmer when the level-complete sprites fly in.
s -n -r 44100 -c 2 "$m3/level_end_jingle.ogg" synth 0.16 pluck C5 : synth 0.16 pluck E5 : \
  synth 0.16 pluck G5 : synth 0.7 pluck C6 fade q 0.005 0.7 0.5 vol 0.6
s -n -r 44100 -c 1 "$m3/level_complete.ogg" synth 0.9 sine 1800-3200 tremolo 18 60 fade q 0.02 0.9 0.6 vol 0.25
# The turn: clicks, matches rising with the cascade, bonus chips, combos and
# the reshuffle.
s -n -r 44100 -c 1 "$m3/chip_click.ogg" synth 0.04 sine 900 fade q 0.002 0.04 0.03 vol 0.5
for i in 1 2 3 4 5; do
  s -n -r 44100 -c 1 "$m3/chip_match$i.ogg" synth 0.2 pluck $((440 + 110 * i)) fade q 0.005 0.2 0.15 vol 0.6
done
s -n -r 44100 -c 1 "$m3/create_bonus.ogg" synth 0.4 sine 600-1800 fade q 0.01 0.4 0.2 vol 0.5
for i in 1 2 3 4; do
  s -n -r 44100 -c 2 "$m3/combo$i.ogg" synth 0.12 pluck $((500 + 100 * i)) : synth 0.3 pluck $((750 + 150 * i)) \
    fade q 0.005 0.3 0.2 vol 0.6
done
s -n -r 44100 -c 1 "$m3/no_moves.ogg" synth 0.6 sine 800-300 fade q 0.01 0.6 0.3 vol 0.5
# Kills and bonuses: a box breaking (a dry crack), ice breaking (a bright
# tinkle), a hive letting its bees out (a buzz), the three blasts from the
# small petard to the dynamite, and the "ready, go" of a level's start.
s -n -r 44100 -c 1 "$m3/box_explosion.ogg" synth 0.15 brownnoise highpass 300 fade q 0.002 0.15 0.12 vol 0.7
s -n -r 44100 -c 1 "$m3/ice_explosion.ogg" synth 0.3 pluck C7 pluck G7 fade q 0.002 0.3 0.25 vol 0.5
s -n -r 44100 -c 1 "$m3/splash_explosion.ogg" synth 0.8 sawtooth 190 tremolo 32 70 lowpass 900 \
  fade q 0.05 0.8 0.4 vol 0.4
s -n -r 44100 -c 1 "$m3/petard_explosion.ogg" synth 0.35 brownnoise lowpass 1500 fade q 0.002 0.35 0.3 vol 0.7
s -n -r 44100 -c 1 "$m3/bomb_explosion.ogg" synth 0.6 brownnoise lowpass 800 fade q 0.002 0.6 0.5 vol 0.8
s -n -r 44100 -c 1 "$m3/dinamit_explosion.ogg" synth 0.9 brownnoise lowpass 500 overdrive 10 \
  fade q 0.002 0.9 0.8 vol 0.7
s -n -r 44100 -c 1 "$m3/ready_go.ogg" synth 0.15 pluck G5 : synth 0.1 sine 0 : synth 0.3 pluck C6 \
  fade q 0.005 0.3 0.2 vol 0.6
# The match-3 tutorial hint: a soft rising chime.
mkdir -p "$m3/tutorial"
s -n -r 44100 -c 1 "$m3/tutorial/hint.ogg" synth 0.35 sine 880-1320 fade q 0.01 0.35 0.25 vol 0.4
# The level interface: its panels sliding in and out, and the hen's cluck.
mkdir -p "$m3/interface"
s -n -r 44100 -c 1 "$m3/interface/panel_in.ogg" synth 0.35 sine 300-500 tremolo 20 40 fade q 0.05 0.35 0.2 vol 0.4
s -n -r 44100 -c 1 "$m3/interface/panel_out.ogg" synth 0.35 sine 500-300 tremolo 20 40 fade q 0.05 0.35 0.2 vol 0.4
# The level clock: its tick in the last fifth of the time and the end bell.
s -n -r 44100 -c 1 "$m3/interface/tick_tack.ogg" synth 0.03 sine 1500 fade q 0.002 0.03 0.02 : synth 0.47 sine 0 : \
  synth 0.03 sine 1100 fade q 0.002 0.03 0.02 : synth 0.47 sine 0 vol 0.5
s -n -r 44100 -c 1 "$m3/interface/time_is_over.ogg" synth 1.2 pluck A4 pluck E5 fade q 0.005 1.2 0.9 vol 0.6
s -n -r 44100 -c 1 "$m3/interface/hen_cluck.ogg" synth 0.08 square 620 : synth 0.05 sine 0 : synth 0.1 square 540 \
  fade q 0.005 0.23 0.05 vol 0.3
# The customers' table: a coin falling into the money jar.
mkdir -p "$m3/table"
s -n -r 44100 -c 1 "$m3/table/customer_money.ogg" synth 0.06 pluck E7 : synth 0.05 sine 0 : synth 0.2 pluck B6 \
  fade q 0.002 0.31 0.2 vol 0.5
# The lorry customer: its engine (looped) and the hen clucking on its load.
mkdir -p "$here/content/customers"
s -n -r 44100 -c 1 "$here/content/customers/truck.ogg" synth 1.0 brownnoise synth 1.0 sine amod 30 lowpass 400 vol 0.4
s -n -r 44100 -c 1 "$here/content/customers/cluck.ogg" synth 0.07 square 700 : synth 0.04 sine 0 : synth 0.09 square 560 \
  fade q 0.005 0.2 0.05 vol 0.3
# The end-of-level statistics: the money's flight, the time bonus burst and
# its counter, the coin shower and a bonus star's landing.
mkdir -p "$m3/statistics"
s -n -r 44100 -c 1 "$m3/statistics/money_fly.ogg" synth 0.6 sine 400-900 tremolo 12 30 fade q 0.02 0.6 0.3 vol 0.4
s -n -r 44100 -c 1 "$m3/statistics/time_fly.ogg" synth 0.5 pinknoise highpass 2000 fade q 0.05 0.5 0.35 vol 0.3
s -n -r 44100 -c 1 "$m3/statistics/counter.ogg" synth 0.04 square 1800 fade q 0.002 0.04 0.03 : synth 0.06 sine 0 : \
  synth 0.04 square 1800 fade q 0.002 0.04 0.03 : synth 0.06 sine 0 : synth 0.04 square 1800 fade q 0.002 0.04 0.03 vol 0.2
s -n -r 44100 -c 1 "$m3/statistics/coin_shower.ogg" synth 0.7 pluck E6 pluck B6 tremolo 18 60 fade q 0.005 0.7 0.5 vol 0.4
s -n -r 44100 -c 1 "$m3/statistics/star_boom.ogg" synth 0.5 brownnoise lowpass 1200 : synth 0.4 pluck C6 \
  fade q 0.002 0.9 0.6 vol 0.6
# The statistics screen: the typing of a tip (looped) and the swish of each
# typed line (its chicken clucks with the options' long chicken).
s -n -r 44100 -c 1 "$m3/statistics/tip_typing.ogg" synth 0.03 square 2400 fade q 0.002 0.03 0.02 : synth 0.09 sine 0 \
  vol 0.15
s -n -r 44100 -c 1 "$m3/statistics/tip_line.ogg" synth 0.35 pinknoise highpass 1500 fade q 0.05 0.35 0.2 vol 0.25

# The hub's widgets: a tiny coin tick while the money counts, a cluck for
# each chicken of the chicken panel, and a soft thump when they land.
hub="$here/content/hub"
mkdir -p "$hub"
# A found quest item: two bright rising plucks.
s -n -r 44100 -c 1 "$hub/quest_item_found.ogg" synth 0.12 pluck E5 fade q 0.002 0.12 0.08 : \
  synth 0.2 pluck B5 fade q 0.002 0.2 0.15 vol 0.7
# The quest panel: an item picked up, a wrong drop, an item used on an aura
# item, and the quest finished.
s -n -r 44100 -c 1 "$hub/quest_item_take.ogg" synth 0.08 pluck G4 fade q 0.002 0.08 0.05
s -n -r 44100 -c 1 "$hub/quest_item_wrong.ogg" synth 0.25 square 140 lowpass 600 fade q 0.01 0.25 0.12 vol 0.5
s -n -r 44100 -c 1 "$hub/quest_item_aura.ogg" synth 0.15 pluck C5 fade q 0.002 0.15 0.1 : \
  synth 0.15 pluck E5 fade q 0.002 0.15 0.1 : synth 0.3 pluck G5 fade q 0.002 0.3 0.2 vol 0.7
# A carried quest item accepted by the object it is used on, and the
# chime of the first quest's sound item.
s -n -r 44100 -c 1 "$hub/cklick_quest_true.ogg" synth 0.1 pluck A4 fade q 0.002 0.1 0.06 : \
  synth 0.15 pluck E5 fade q 0.002 0.15 0.1 vol 0.7
s -n -r 44100 -c 1 "$hub/quest_chime.ogg" synth 0.6 pluck C6 fade q 0.002 0.6 0.45 : \
  synth 0.8 pluck G6 fade q 0.002 0.8 0.6 vol 0.5
# A quest bee chased off: a buzz that rises and fades as it flies away.
s -n -r 44100 -c 1 "$hub/quest4_items_chase_bee.ogg" synth 0.9 sawtooth 180-320 lowpass 1500 tremolo 28 60 \
  fade q 0.02 0.9 0.5 vol 0.35
s -n -r 44100 -c 1 "$hub/finish_quest.ogg" synth 0.2 pluck C5 fade q 0.002 0.2 0.1 : \
  synth 0.2 pluck G5 fade q 0.002 0.2 0.1 : synth 0.5 pluck C6 fade q 0.002 0.5 0.35 vol 0.7
s -n -r 44100 -c 1 "$hub/change_money.ogg" synth 0.03 sine 3200 fade q 0.001 0.03 0.02 vol 0.3
s -n -r 44100 -c 1 "$hub/cluck_fat.ogg" synth 0.09 square 420 bandpass 900 400 fade q 0.005 0.09 0.05 : \
  synth 0.05 sine 0 : synth 0.07 square 380 bandpass 900 400 fade q 0.005 0.07 0.04 vol 0.5
s -n -r 44100 -c 1 "$hub/cluck_long.ogg" synth 0.07 square 620 bandpass 1300 500 fade q 0.005 0.07 0.04 : \
  synth 0.04 sine 0 : synth 0.06 square 700 bandpass 1300 500 fade q 0.005 0.06 0.04 vol 0.5
s -n -r 44100 -c 1 "$hub/chickens_land.ogg" synth 0.2 brownnoise lowpass 300 fade q 0.005 0.2 0.15 vol 0.7
# The story displays: a paper whoosh as a letter flies in, a small bell that
# loops while it waits for its click, a rustle of the newspaper and a camera
# click with a soft whir for a quest photo.
s -n -r 44100 -c 1 "$hub/letter_come.ogg" synth 0.5 pinknoise bandpass 2500 1500 fade q 0.05 0.5 0.3 vol 0.4
s -n -r 44100 -c 1 "$hub/letter_need_click.ogg" synth 0.12 pluck A6 fade q 0.002 0.12 0.1 : synth 0.1 sine 0 : \
  synth 0.12 pluck E6 fade q 0.002 0.12 0.1 : synth 0.46 sine 0 vol 0.5
s -n -r 44100 -c 1 "$hub/news_paper_appear.ogg" synth 0.7 brownnoise highpass 800 tremolo 20 70 fade q 0.05 0.7 0.3 vol 0.5
s -n -r 44100 -c 1 "$hub/quest_foto_appear.ogg" synth 0.04 square 1500 fade q 0.001 0.04 0.03 : \
  synth 0.4 sine 300-600 fade q 0.02 0.4 0.2 vol 0.4
# The fireworks at the end of the game: a rising whistle, then a burst of
# crackling noise that dies away.
s -n -r 44100 -c 1 "$hub/fire_works.ogg" synth 0.35 sine 600-1800 fade q 0.02 0.35 0.05 vol 0.25 : \
  synth 0.9 whitenoise lowpass 3000 tremolo 30 60 fade q 0.005 0.9 0.8 vol 0.6
# The end of the game: a bright rising fanfare over the fireworks.
s -n -r 44100 -c 2 "$hub/end_game_jingle.ogg" synth 0.25 pluck C5 pluck E5 : synth 0.25 pluck E5 pluck G5 : \
  synth 0.25 pluck G5 pluck C6 : synth 0.9 pluck C6 pluck E6 fade q 0.005 0.9 0.6 vol 0.6
# The hub's shop: a wooden knock on a slot, a bright pluck on a variant, a
# low double buzz without the money, a dull tap on a sold slot, a metal
# clink of the padlock and a soft swish when the panels slide in.
s -n -r 44100 -c 1 "$hub/click_on_slot.ogg" synth 0.07 pluck A4 fade q 0.001 0.07 0.05 vol 0.7
s -n -r 44100 -c 1 "$hub/click_on_variant.ogg" synth 0.15 pluck E6 fade q 0.002 0.15 0.1 vol 0.6
s -n -r 44100 -c 1 "$hub/click_no_money.ogg" synth 0.09 square 150 fade q 0.005 0.09 0.04 : synth 0.03 sine 0 : \
  synth 0.09 square 130 fade q 0.005 0.09 0.04 vol 0.35
s -n -r 44100 -c 1 "$hub/click_no_active_slot.ogg" synth 0.05 sine 300 fade q 0.001 0.05 0.04 vol 0.5
s -n -r 44100 -c 1 "$hub/click_lock.ogg" synth 0.12 pluck C7 pluck G7 fade q 0.001 0.12 0.1 vol 0.5
s -n -r 44100 -c 1 "$hub/ranch_panel_in.ogg" synth 0.3 pinknoise bandpass 700 500 fade q 0.08 0.3 0.2 vol 0.4
# The panels sliding away: the same swish, falling.
s -n -r 44100 -c 1 "$hub/ranch_panel_out.ogg" synth 0.3 pinknoise bandpass 500 400 fade q 0.02 0.3 0.25 vol 0.4

# The ranch's ambient cues (content/GardenSounds.txt): birdsong in short
# bursts, a soft wind and the fountain's splash that loop, a hammer for
# the buildings in progress and the trade house's murmur.
ranch="$here/content/ranch/sounds"
mkdir -p "$ranch"
s -n -r 44100 -c 1 "$ranch/birds.ogg" synth 0.12 sine 2800-3600 : synth 0.06 sine 0 : synth 0.1 sine 3200-2600 : \
  synth 0.08 sine 0 : synth 0.15 sine 3000-3900 fade q 0.01 0.51 0.05 vol 0.4
s -n -r 44100 -c 2 "$ranch/wind.ogg" synth 4 brownnoise lowpass 400 tremolo 0.5 40 fade q 0.5 4 0.5 vol 0.35
s -n -r 44100 -c 2 "$ranch/fountain.ogg" synth 3 whitenoise bandpass 2500 1500 tremolo 7 30 vol 0.2
s -n -r 44100 -c 1 "$ranch/hammer.ogg" synth 0.05 brownnoise highpass 200 fade q 0.002 0.05 0.04 : synth 0.45 sine 0 : \
  synth 0.05 brownnoise highpass 200 fade q 0.002 0.05 0.04 : synth 0.45 sine 0 vol 0.6
s -n -r 44100 -c 2 "$ranch/trade_house.ogg" synth 3 pinknoise bandpass 500 300 tremolo 3 50 fade q 0.3 3 0.3 vol 0.3
# The bought buildings: the sprinkler's hiss that loops, a coin-like chime
# when a building is bought and the two short build jingles.
s -n -r 44100 -c 2 "$ranch/sprinkler.ogg" synth 2 whitenoise highpass 3000 tremolo 6 40 vol 0.15
s -n -r 44100 -c 1 "$ranch/buy_chime.ogg" synth 0.12 sine 1320 : synth 0.3 sine 1760 fade q 0.005 0.3 0.2 vol 0.5
s -n -r 44100 -c 2 "$ranch/build_sprinkler.ogg" synth 0.2 sine 523 : synth 0.2 sine 659 : synth 0.5 sine 784 \
  fade q 0.01 0.5 0.3 vol 0.5
s -n -r 44100 -c 2 "$ranch/build_windmill.ogg" synth 0.25 sine 392 : synth 0.25 sine 494 : synth 0.6 sine 587 \
  fade q 0.01 0.6 0.3 vol 0.5
# The darts board's jingle: three knocks and a ring.
s -n -r 44100 -c 2 "$ranch/build_darts.ogg" synth 0.12 pluck A4 : synth 0.12 pluck A4 : synth 0.12 pluck E5 : \
  synth 0.5 sine 880 fade q 0.01 0.86 0.3 vol 0.5
# The jingles of bought purchases: the lantern (a brighter one for its new
# look), the bush and the fruit garden.
s -n -r 44100 -c 2 "$ranch/build_lantern.ogg" synth 0.18 pluck E5 : synth 0.18 pluck G5 : synth 0.5 pluck B5 \
  fade q 0.01 0.86 0.3 vol 0.5
s -n -r 44100 -c 2 "$ranch/build_lantern_new.ogg" synth 0.15 pluck G5 : synth 0.15 pluck B5 : synth 0.15 pluck D6 : \
  synth 0.5 pluck G6 fade q 0.01 0.95 0.3 vol 0.5
s -n -r 44100 -c 2 "$ranch/build_bush.ogg" synth 0.2 sine 440 : synth 0.2 sine 554 : synth 0.45 sine 659 \
  fade q 0.01 0.85 0.3 vol 0.45
s -n -r 44100 -c 2 "$ranch/build_fruit_garden.ogg" synth 0.2 pluck C5 : synth 0.2 pluck F5 : synth 0.2 pluck A5 : \
  synth 0.5 pluck C6 fade q 0.01 1.1 0.35 vol 0.5
# The hive's buzz (a loop), the telephone's ring and the house door's two
# creaks (opening, closing).
s -n -r 44100 -c 1 "$ranch/bee_buzz.ogg" synth 1 sawtooth 180 tremolo 23 40 lowpass 900 vol 0.35
s -n -r 44100 -c 1 "$ranch/phone_ring.ogg" synth 0.9 sine 1100 tremolo 20 90 fade q 0.01 0.9 0.1 vol 0.45
s -n -r 44100 -c 1 "$ranch/gate_open.ogg" synth 0.4 sawtooth 260-420 bandpass 600 300 fade q 0.02 0.4 0.15 vol 0.3
s -n -r 44100 -c 1 "$ranch/gate_close.ogg" synth 0.35 sawtooth 420-240 bandpass 600 300 fade q 0.02 0.35 0.1 : \
  synth 0.08 brownnoise lowpass 300 fade q 0.002 0.08 0.06 vol 0.4
# The ranch's rain: a loop of soft hiss, and three rolls of thunder.
s -n -r 44100 -c 2 "$ranch/rain.ogg" synth 3 pinknoise highpass 1200 tremolo 11 15 vol 0.3
s -n -r 44100 -c 1 "$ranch/thunder1.ogg" synth 1.6 brownnoise lowpass 180 fade q 0.02 1.6 1.2 vol 0.9
s -n -r 44100 -c 1 "$ranch/thunder2.ogg" synth 2.2 brownnoise lowpass 140 tremolo 3 60 fade q 0.05 2.2 1.6 vol 0.9
s -n -r 44100 -c 1 "$ranch/thunder3.ogg" synth 0.3 whitenoise lowpass 900 fade q 0.005 0.3 0.25 : \
  synth 1.8 brownnoise lowpass 160 fade q 0.05 1.8 1.4 vol 0.9
# The slingshot's stones: a wet plop in the pond, a window's glassy
# crack and a dull wooden knock.
s -n -r 44100 -c 1 "$ranch/rogatka_pluh.ogg" synth 0.05 sine 900-250 fade q 0.002 0.05 0.02 : \
  synth 0.25 pinknoise lowpass 1400 fade q 0.005 0.25 0.2 vol 0.6
s -n -r 44100 -c 1 "$ranch/rogatka_window.ogg" synth 0.03 whitenoise highpass 3000 fade q 0.001 0.03 0.02 : \
  synth 0.35 pluck C7 pluck F7 tremolo 25 40 fade q 0.002 0.35 0.3 vol 0.5
s -n -r 44100 -c 1 "$ranch/rogatka_styk.ogg" synth 0.08 brownnoise bandpass 700 400 fade q 0.001 0.08 0.07 vol 0.7
# A dart thudding into the board, and the swish of Tom's butterfly net.
s -n -r 44100 -c 1 "$ranch/darts.ogg" synth 0.02 whitenoise highpass 2000 fade q 0.001 0.02 0.01 : \
  synth 0.12 sine 180 fade q 0.001 0.12 0.1 vol 0.7
s -n -r 44100 -c 1 "$ranch/boy_with_net.ogg" synth 0.3 pinknoise bandpass 2500 1500 fade q 0.08 0.3 0.18 vol 0.5
# A click on the ranch: a soft wooden tap on a purchase, and a leafy
# rustle on the mega tree.
# The gate's creaks (opening, closing), the mail box landing, a splash on
# the water, a fish jumping in the spring and the jingles of the fence, the
# road and the spring.
s -n -r 44100 -c 1 "$ranch/gate1.ogg" synth 0.35 sawtooth 180-260 lowpass 900 tremolo 18 60 fade q 0.01 0.35 0.1 vol 0.4
s -n -r 44100 -c 1 "$ranch/gate2.ogg" synth 0.35 sawtooth 260-150 lowpass 900 tremolo 18 60 fade q 0.01 0.35 0.1 : \
  synth 0.06 brownnoise lowpass 400 fade q 0.002 0.06 0.05 vol 0.4
s -n -r 44100 -c 1 "$ranch/buy_mail_box.ogg" synth 0.08 brownnoise bandpass 600 300 fade q 0.002 0.08 0.06 : \
  synth 0.2 pluck A5 fade q 0.005 0.2 0.15 vol 0.5
s -n -r 44100 -c 1 "$ranch/click_on_water.ogg" synth 0.04 sine 1200-400 fade q 0.002 0.04 0.02 : \
  synth 0.2 pinknoise lowpass 1800 fade q 0.005 0.2 0.17 vol 0.5
s -n -r 44100 -c 1 "$ranch/fish_in_spring.ogg" synth 0.06 sine 700-1400 fade q 0.002 0.06 0.03 : \
  synth 0.3 pinknoise lowpass 1500 fade q 0.005 0.3 0.25 vol 0.5
s -n -r 44100 -c 2 "$ranch/build_fence.ogg" synth 0.2 pluck D5 : synth 0.2 pluck F5 : synth 0.5 pluck A5 \
  fade q 0.01 0.9 0.3 vol 0.5
s -n -r 44100 -c 2 "$ranch/build_road.ogg" synth 0.2 sine 392 : synth 0.2 sine 523 : synth 0.5 sine 659 \
  fade q 0.01 0.9 0.3 vol 0.45
s -n -r 44100 -c 2 "$ranch/build_spring.ogg" synth 0.15 pluck C6 : synth 0.15 pluck E6 : synth 0.15 pluck G6 : \
  synth 0.5 pluck C7 fade q 0.01 0.95 0.3 vol 0.45
# The bench's landing jingle (a low wooden knock and two rising notes) and a
# lantern's light switched on or off (a soft glassy click).
s -n -r 44100 -c 2 "$ranch/build_bench.ogg" synth 0.12 pluck A3 : synth 0.15 pluck E5 : synth 0.45 pluck A5 \
  fade q 0.01 0.72 0.3 vol 0.5
s -n -r 44100 -c 1 "$ranch/light_on.ogg" synth 0.08 sine 2600 synth 0.08 sine mix 3900 fade q 0.002 0.08 0.06 vol 0.35
s -n -r 44100 -c 1 "$ranch/click_purchase.ogg" synth 0.06 pluck D5 fade q 0.001 0.06 0.05 vol 0.5
s -n -r 44100 -c 1 "$ranch/click_megatree.ogg" synth 0.4 pinknoise highpass 2500 tremolo 14 60 \
  fade q 0.05 0.4 0.3 vol 0.35
# Leaves rustling when a crown is clicked: three lengths and pitches.
s -n -r 44100 -c 1 "$ranch/click_on_tree1.ogg" synth 0.35 pinknoise highpass 1800 tremolo 18 70 \
  fade q 0.03 0.35 0.25 vol 0.3
s -n -r 44100 -c 1 "$ranch/click_on_tree2.ogg" synth 0.45 pinknoise highpass 2400 tremolo 11 60 \
  fade q 0.04 0.45 0.3 vol 0.3
s -n -r 44100 -c 1 "$ranch/click_on_tree3.ogg" synth 0.3 brownnoise highpass 1200 tremolo 23 50 \
  fade q 0.02 0.3 0.2 vol 0.35

# --- test files ----------------------------------------------------------
s -n -r 22050 -c 1 "$data/mono22050.ogg" synth 2.5 sine 440 vol 0.5
s -n -r 44100 -c 2 "$data/stereo44100.ogg" synth 2.5 sine 440 sine 660 vol 0.5
s -n -r 44100 -c 1 "$data/short.ogg" synth 0.15 sine 880 vol 0.8
s -n -r 44100 -c 1 "$data/loop.ogg" synth 0.3 sine 330 vol 0.5
s -n -r 8000 -c 1 "$data/rate8000.ogg" synth 0.4 sine 300 vol 0.5
s -n -r 11025 -c 2 "$data/rate11025.ogg" synth 0.4 sine 300 sine 400 vol 0.5
s -n -r 44100 -c 6 "$data/six_channels.ogg" synth 0.2 sine 440 vol 0.5
# Square wave normalised to full scale: decoded, it overshoots past +1 and -1.
s -n -r 44100 -c 1 "$data/full_scale.ogg" synth 0.2 square 100 gain -n 0

# Damaged files, cut or spoiled from the good ones.
size=$(stat -c %s "$data/stereo44100.ogg")
head -c $((size * 2 / 3)) "$data/stereo44100.ogg" > "$data/truncated.ogg"
head -c 200 "$data/stereo44100.ogg" > "$data/truncated_headers.ogg"
# Spoil the setup header of the Vorbis stream (beyond the first page) while
# keeping the page structure readable: rewrite bytes inside the second page
# and fix nothing else, so the page checksum fails and the headers never
# complete; then a copy whose identification header claims Vorbis version 1.
python3 - "$data" <<'EOF'
import sys, struct, zlib
d = sys.argv[1]
raw = bytearray(open(d + "/stereo44100.ogg", "rb").read())
bad = bytearray(raw)
# The first page holds the identification header; scribble on the second.
second = bad.find(b"OggS", 4)
for i in range(second + 60, second + 400):
    bad[i] ^= 0x5A
open(d + "/corrupt_setup.ogg", "wb").write(bad)

# Ogg page CRC (polynomial 0x04c11db7, no reflection).
def crc(data):
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    c = 0
    for b in data:
        c = ((c << 8) ^ table[((c >> 24) ^ b) & 0xFF]) & 0xFFFFFFFF
    return c

# A well-formed page whose identification header is rejected by the codec
# (version field 1): the stream is not taken as Vorbis at all.
hdr = bytearray(raw)
segs = hdr[26]
body = 27 + segs
assert hdr[body + 1:body + 7] == b"vorbis"
hdr[body + 7:body + 11] = struct.pack("<I", 1)
hdr[22:26] = b"\0\0\0\0"
end = body + sum(hdr[27:27 + segs])
hdr[22:26] = struct.pack("<I", crc(bytes(hdr[:end])))
open(d + "/bad_version.ogg", "wb").write(hdr)
EOF
printf 'This is not an Ogg file at all.\n' > "$data/not_ogg.ogg"
: > "$data/empty.ogg"

# --- test video ----------------------------------------------------------
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -o "$tmp/make_test_video" "$here/tools/make_test_video.cpp" \
  $(pkg-config --cflags --libs theoraenc theoradec vorbisenc vorbis ogg) -lm
"$tmp/make_test_video" "$data/video.ogg" 1
"$tmp/make_test_video" "$data/video_silent.ogg" 0

ls -l "$content" "$data"

# A person starts to talk: two soft rising blips.
persons="$here/content/persons"
mkdir -p "$persons"
s -n -r 44100 -c 1 "$persons/talk.ogg" synth 0.07 sine 520-700 fade q 0.005 0.07 0.03 : synth 0.03 sine 0 : \
  synth 0.08 sine 600-820 fade q 0.005 0.08 0.04 vol 0.5

# The dialogue windows: a soft rising pop when a bubble comes in.
s -n -r 44100 -c 1 "$content/train_in.ogg" synth 0.12 sine 500-900 fade q 0.005 0.12 0.08 vol 0.4

# The ranch hand: the watering can's stream (looped), the rake, his clapping,
# the newspaper opened and folded, and three creaks of the rocking chair.
s -n -r 44100 -c 1 "$persons/watercan.ogg" synth 2 pinknoise highpass 2500 lowpass 7000 tremolo 9 30 vol 0.25
s -n -r 44100 -c 1 "$persons/grabli.ogg" synth 0.3 brownnoise bandpass 900 600 fade q 0.02 0.3 0.2 vol 0.5
s -n -r 44100 -c 1 "$persons/hlopaet.ogg" synth 0.05 whitenoise fade q 0.001 0.05 0.04 : synth 0.12 sine 0 : \
  synth 0.05 whitenoise fade q 0.001 0.05 0.04 vol 0.6
s -n -r 44100 -c 1 "$persons/newspaper1.ogg" synth 0.35 pinknoise highpass 1500 fade q 0.05 0.35 0.15 vol 0.4
s -n -r 44100 -c 1 "$persons/newspaper2.ogg" synth 0.25 pinknoise highpass 2200 fade q 0.02 0.25 0.15 vol 0.4
s -n -r 44100 -c 1 "$persons/kreslo1.ogg" synth 0.3 sawtooth 180-150 lowpass 900 fade q 0.03 0.3 0.15 vol 0.3
s -n -r 44100 -c 1 "$persons/kreslo2.ogg" synth 0.35 sawtooth 200-160 lowpass 900 fade q 0.03 0.35 0.15 vol 0.3
s -n -r 44100 -c 1 "$persons/kreslo3.ogg" synth 0.28 sawtooth 170-140 lowpass 800 fade q 0.03 0.28 0.12 vol 0.3
# His shears snipping (looped while he cuts), three bites of the spade and his
# three calls to the dog.
s -n -r 44100 -c 1 "$persons/shears.ogg" synth 0.06 whitenoise highpass 3000 fade q 0.002 0.06 0.04 : \
  synth 0.19 sine 0 : synth 0.06 whitenoise highpass 3500 fade q 0.002 0.06 0.04 : synth 0.19 sine 0 vol 0.4
s -n -r 44100 -c 1 "$persons/shovel1.ogg" synth 0.25 brownnoise lowpass 700 fade q 0.01 0.25 0.18 vol 0.6
s -n -r 44100 -c 1 "$persons/shovel2.ogg" synth 0.3 brownnoise lowpass 600 fade q 0.01 0.3 0.2 vol 0.6
s -n -r 44100 -c 1 "$persons/shovel3.ogg" synth 0.22 brownnoise lowpass 800 fade q 0.01 0.22 0.16 vol 0.6
s -n -r 44100 -c 1 "$persons/calldog1.ogg" synth 0.15 sine 900-1300 fade q 0.01 0.15 0.05 : synth 0.15 sine 1300-900 \
  fade q 0.01 0.15 0.08 vol 0.4
s -n -r 44100 -c 1 "$persons/calldog2.ogg" synth 0.3 sine 1000-1500 fade q 0.01 0.3 0.1 vol 0.4
s -n -r 44100 -c 1 "$persons/calldog3.ogg" synth 0.1 sine 1200 fade q 0.01 0.1 0.04 : synth 0.08 sine 0 : \
  synth 0.1 sine 1200 fade q 0.01 0.1 0.04 vol 0.4
# A tool set down in the tool store.
s -n -r 44100 -c 1 "$persons/drop_in_store.ogg" synth 0.18 brownnoise lowpass 700 fade q 0.005 0.18 0.12 vol 0.5

# The hint jar: a bright glassy ping when the jar is charged again, a soft
# flutter when the butterfly leaves, a cork-like pop on the click and a
# light two-note touch when it lands on the hint.
ispy="$here/content/ispy"
mkdir -p "$ispy"
s -n -r 44100 -c 1 "$ispy/hint_butterfly_ready.ogg" synth 0.5 pluck A6 fade q 0.003 0.5 0.4 vol 0.5
s -n -r 44100 -c 1 "$ispy/hint_butterfly_fly.ogg" synth 0.6 pinknoise bandpass 2500 1200 tremolo 18 90 \
  fade q 0.08 0.6 0.3 vol 0.4
s -n -r 44100 -c 1 "$ispy/hint_butterfly_click.ogg" synth 0.05 sine 700 fade q 0.001 0.05 0.04 vol 0.6
s -n -r 44100 -c 1 "$ispy/hint_butterfly_stand.ogg" synth 0.12 pluck E6 : synth 0.3 pluck A6 \
  fade q 0.004 0.3 0.2 vol 0.5

# The poultry and the cow: a hen's cackle, three turkey gobbles, three moos
# (the second also plays at the start of every moo the cow picks itself).
poultry="$here/content/persons"
s -n -r 44100 -c 1 "$poultry/chicken_active.ogg" synth 0.08 square 700-900 fade q 0.005 0.08 0.03 : \
  synth 0.05 sine 0 : synth 0.14 square 900-600 fade q 0.005 0.14 0.06 vol 0.25
for i in 1 2 3; do
  s -n -r 44100 -c 1 "$poultry/click_on_induk$i.ogg" synth 0.35 square $((260 + 40 * i)) tremolo $((22 + 4 * i)) 90 \
    fade q 0.01 0.35 0.12 vol 0.25
  s -n -r 44100 -c 1 "$poultry/click_on_cow$i.ogg" synth 0.$((6 + i)) sawtooth $((110 + 15 * i))-$((85 + 10 * i)) \
    lowpass 700 fade q 0.05 0.$((6 + i)) 0.25 vol 0.5
done

# The dog: three scratchy digs, and ten short barks and yelps of different
# pitch for its click reaction (the third is also its bark while it barks).
dog="$here/content/persons"
for i in 1 2 3; do
  s -n -r 44100 -c 1 "$dog/dog_dig$i.ogg" synth 0.25 brownnoise bandpass $((500 + 150 * i)) 400 \
    tremolo $((12 + 3 * i)) 70 fade q 0.01 0.25 0.1 vol 0.5
done
for i in 1 2 3 4 5 6 7 8 9 10; do
  s -n -r 44100 -c 1 "$dog/click_on_dog$i.ogg" synth 0.12 sawtooth $((300 + 40 * i))-$((180 + 25 * i)) \
    lowpass 1800 fade q 0.005 0.12 0.06 vol 0.45
done

# The bonus-levels screen: a light bell-like tick when the mouse comes over a
# level's table, and a bright two-note sparkle when a won star settles.
premium="$here/content/Premium"
mkdir -p "$premium"
s -n -r 44100 -c 1 "$premium/button_over_bonus.ogg" synth 0.08 pluck E7 fade q 0.002 0.08 0.06 vol 0.35
s -n -r 44100 -c 1 "$premium/bonus_star.ogg" synth 0.1 pluck C7 : synth 0.35 pluck G7 \
  fade q 0.003 0.35 0.25 vol 0.5

# The load screen's music "GardenTrack1": a slow, looping country tune of
# eight bars over a soft drone.
loadscreen="$here/content/loadscreen"
mkdir -p "$loadscreen"
s -n -r 44100 -c 2 "$loadscreen/garden_track1.ogg" \
  synth 0.6 pluck G4 pluck B3 : synth 0.6 pluck B4 pluck D4 : synth 0.6 pluck D5 pluck G4 : \
  synth 0.6 pluck B4 pluck D4 : synth 0.6 pluck C5 pluck E4 : synth 0.6 pluck A4 pluck C4 : \
  synth 0.6 pluck B4 pluck D4 : synth 0.6 pluck G4 pluck B3 : \
  synth 0.6 pluck E4 pluck C4 : synth 0.6 pluck G4 pluck E4 : synth 0.6 pluck C5 pluck E4 : \
  synth 0.6 pluck B4 pluck G4 : synth 0.6 pluck A4 pluck D4 : synth 0.6 pluck F#4 pluck D4 : \
  synth 1.2 pluck G4 pluck B3 vol 0.45

# The ranch birds: seven short chirps when a bird is clicked, a perched
# bird's song and the letter bird's fluttering wings (a loop).
birds="$here/content/ranch/sounds"
for i in 1 2 3 4 5 6 7; do
  lo=$((2400 + 150 * i)); hi=$((3400 + 120 * i))
  s -n -r 44100 -c 1 "$birds/click_on_bird$i.ogg" synth 0.07 sine $lo-$hi : synth 0.03 sine 0 : \
    synth 0.06 sine $hi-$lo fade q 0.005 0.16 0.03 vol 0.4
done
s -n -r 44100 -c 1 "$birds/bird_song.ogg" synth 0.1 sine 3100-3700 : synth 0.05 sine 0 : synth 0.1 sine 3500-2900 : \
  synth 0.05 sine 0 : synth 0.08 sine 3300 : synth 0.04 sine 0 : synth 0.08 sine 3300 : synth 0.1 sine 0 : \
  synth 0.2 sine 2900-3900 fade q 0.01 0.8 0.1 vol 0.35
s -n -r 44100 -c 1 "$birds/bird_letter.ogg" synth 1 pinknoise bandpass 900 600 tremolo 14 80 vol 0.3
