#!/usr/bin/env bash
# Sets up, builds and runs every test; ends with CTest's summary line.
# Each phase ends with a line "phase: NAME SECONDS" (tools/ci_time.sh reads them).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_BUILD_DIR:-$here/build}"
phase_start=$(date +%s)
phase() { local now; now=$(date +%s); echo "phase: $1 $((now - phase_start))"; phase_start=$now; }
"$here/tools/setup.sh"; phase setup
# The sanitizer build is configured beside the ordinary build: configuring
# compiles its checks one at a time and would leave the other cores idle.
configured=""
if [ -x "$here/tools/fuzz.sh" ] && command -v clang++ >/dev/null; then
  configure_log="$(mktemp)"
  HM_FUZZ_CONFIGURE_ONLY=1 "$here/tools/fuzz.sh" >"$configure_log" 2>&1 &
  configured=$!
fi
# The thread-sanitizer build of the game program (build-tsan/, tools/tsan.sh)
# likewise; the ordinary build's tests start its program (label tsan).
tsan_configured=""; tsan_game=()
if [ -x "$here/tools/tsan.sh" ] && command -v clang++ >/dev/null; then
  tsan_log="$(mktemp)"
  HM_TSAN_CONFIGURE_ONLY=1 "$here/tools/tsan.sh" >"$tsan_log" 2>&1 &
  tsan_configured=$!
  tsan_game=(-DHM_TSAN_GAME="${HM_TSAN_BUILD_DIR:-$here/build-tsan}/Hollowmere")
fi
# The ordinary build holds the programs, their end-to-end and screensaver
# tests and the benchmarks; the unit tests (labels core to game) build and
# run once, in the sanitizer build below.
"$here/tools/build.sh" -DHM_UNIT_TESTS=OFF "${tsan_game[@]}"
if [ -n "$configured" ] && ! wait "$configured"; then
  echo "configuring the sanitizer build failed:" >&2; cat "$configure_log" >&2; exit 1
fi
[ -z "$configured" ] || rm -f "$configure_log"
if [ -n "$tsan_configured" ] && ! wait "$tsan_configured"; then
  echo "configuring the thread-sanitizer build failed:" >&2; cat "$tsan_log" >&2; exit 1
fi
[ -z "$tsan_configured" ] || rm -f "$tsan_log"
phase build
# The thread-sanitizer build: the game program alone (its starts run with
# the other tests at the end).
if [ -n "$tsan_configured" ]; then
  HM_TSAN_PHASES=1 HM_TSAN_BUILD_ONLY=1 "$here/tools/tsan.sh"; phase_start=$(date +%s)   # tsan.sh writes its phase
fi
# The second program: the screensaver, which starts the game beside it.
if [ ! -x "$build/HollowmereScreensaver" ] || [ ! -e "$build/Hollowmere.dat" ]; then
  echo "the build made no screensaver program (HollowmereScreensaver, Hollowmere.dat)" >&2
  exit 1
fi
# The sanitizer build: fuzz targets first, then the test suite under the
# sanitizers; the ordinary build's test run comes last.
if [ -x "$here/tools/fuzz.sh" ]; then
  HM_FUZZ_PHASES=1 HM_FUZZ_RUNS="${HM_FUZZ_RUNS:-16}" "$here/tools/fuzz.sh"; phase_start=$(date +%s)   # fuzz.sh writes its own two phases
  "$here/tools/sanitize.sh"; phase sanitizer-tests
fi
cd "$build"
# The match-3 statistics file benchmark (a few rounds; it prints its ratios).
if [ -x tests/bench_match3_stat_file ]; then tests/bench_match3_stat_file 3; fi
# The statistics screen's typed tip against printing it whole.
if [ -x tests/bench_statistics_screen ]; then tests/bench_statistics_screen 300; fi
# The ranch's frame against drawing its objects in a fixed order, and its rain.
if [ -x tests/bench_ranch_frame ]; then tests/bench_ranch_frame 11; fi
# The ranch scene's message table and default route against a look-up and 400 calls.
if [ -x tests/bench_ranch_messages ]; then tests/bench_ranch_messages 3; fi
# The load screen's frame against plain pictures, and its banner's share.
if [ -x tests/bench_load_scene ]; then tests/bench_load_scene 60; fi
# The load screen's meadow (255 blades drawn twice, 20 flowers) against 530 plain draws.
if [ -x tests/bench_load_screen ]; then tests/bench_load_screen 60; fi
# The ranch's butterflies and the hint jar against plain draws of their pictures.
if [ -x tests/bench_butterflies ]; then tests/bench_butterflies 120; fi
# The ranch's hidden-object items searched and drawn against plain draws.
if [ -x tests/bench_ranch_ispy_items ]; then tests/bench_ranch_ispy_items 61; fi
# The trophy room's morphs against their two modulated draws alone.
if [ -x tests/bench_morpher ]; then tests/bench_morpher 120; fi
# The morphing editor's automatic triangulation of 200 nodes against one
# validation of its result.
if [ -x tests/bench_morph_auto_edges ]; then tests/bench_morph_auto_edges 10; fi
# A trophy-room frame (trophies in flight, farmer, bubble, panel) against
# plain draws of its pictures.
if [ -x tests/bench_trophy_room ]; then tests/bench_trophy_room 120; fi
# The main menu's title at rest (leaf grids, shine, badge) against plain
# draws of its layer pictures.
if [ -x tests/bench_main_menu_logo ]; then tests/bench_main_menu_logo 120; fi
# The lawn's appearance against plain leaf quads, and the walk-grid editor's overlay.
if [ -x tests/bench_ranch_ambience ]; then tests/bench_ranch_ambience 5; fi
# Three flying ranch birds against plain draws of their pictures.
if [ -x tests/bench_ranch_birds ]; then tests/bench_ranch_birds 120; fi
# The manors panel's screenshot of the ranch against one drawing of the ranch.
if [ -x tests/bench_manors_screenshot ]; then tests/bench_manors_screenshot 10; fi
# Five ranch bees flying and drawn against plain draws of their frames and eye pictures.
if [ -x tests/bench_ranch_bees ]; then tests/bench_ranch_bees 120; fi
# The match-3 board (a heavy level with effects and glow) against 500 plain pictures.
if [ -x tests/bench_match3_draw ]; then tests/bench_match3_draw 120; fi
# Every screen's frame time and frames per second as the game runs them,
# against as many plain quads (one run of the game, 180 to 280 frames a screen).
if [ -x tests/bench_screens ]; then tests/bench_screens 1; fi
# The game's start to its main menu against the splashes' fixed time (one run).
if [ -x tests/bench_time_to_menu ]; then tests/bench_time_to_menu 1; fi
phase benchmarks
# A fresh build has no timings of earlier runs, so CTest would start the
# end-to-end runs in their order and the longest could come last: the
# timings kept here (tests/ctest_costs.txt, CTest's own format) start the
# longest first. A build that has run the tests keeps its own.
mkdir -p Testing/Temporary
if [ ! -f Testing/Temporary/CTestCostData.txt ]; then
  cp "$here/tests/ctest_costs.txt" Testing/Temporary/CTestCostData.txt
fi
ctest --output-on-failure -j"$(nproc)" --timeout 300
phase tests
