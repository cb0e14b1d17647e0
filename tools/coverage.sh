#!/usr/bin/env bash
# A coverage build: the whole project compiled with gcc's --coverage in
# build-coverage/ (or $HM_COVERAGE_DIR), the whole ctest run there, then a
# list of how often chosen functions ran, summed over every program and
# every translation unit that holds them.
#
#   tools/coverage.sh [--report-only] [PATTERN...]
#
# A PATTERN is a Python regular expression searched in the demangled name
# ("GardenObject::DrawAura", "::DrawHighlighted\("); without any, the
# functions listed in docs/testing.md ("Coverage") are reported. Each matching
# function is printed with its count; the script exits 1 when one of them
# never ran. --report-only skips the build and the tests. Test failures are
# printed but do not stop the report.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HM_COVERAGE_DIR:-$here/build-coverage}"
report_only=false
patterns=()
for arg in "$@"; do
  case "$arg" in
    --report-only) report_only=true ;;
    *) patterns+=("$arg") ;;
  esac
done
if [ ${#patterns[@]} -eq 0 ]; then
  patterns=('^GardenObject::DrawHighlighted\(' '^GardenObject::DrawAura\(' '^GardenObject::DrawBlinking\('
    '^RanchWindmill::DrawHighlighted\(' '^RanchDynamicLantern::DrawAura\(' '^QuestItem::DrawAura\('
    '^ReshuffleEffect::Draw\(\)' '^SpadeEffect::Draw\(\)' '^BeesEffect::Draw\(\)' '^Match3Field::CreateSplashBonus\('
    '^InterfaceCharacter::FarmerPress\(' '^InterfaceCharacter::FarmerVeryGood\(' '^Newspaper::AcceptMessage\('
    '^Dog::RunPlayBall\(' '^EndMoviePlayerWidget::Draw\(\)' '^STrophy::Draw\(\)')
fi
if ! $report_only; then
  # No compiler cache: its hits would leave no notes files (.gcno) behind.
  flags="--coverage"
  CCACHE_DISABLE=1 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
  CCACHE_DISABLE=1 cmake --build "$build" -j"$(nproc)"
  find "$build" -name '*.gcda' -delete
  ctest --test-dir "$build" -j"$(nproc)" --output-on-failure >"$build/coverage-ctest.log" 2>&1 ||
    { echo "some tests failed under coverage (see $build/coverage-ctest.log):"; grep -E '\*\*\*|Failed' "$build/coverage-ctest.log" | head -40 || true; }
  tail -n 3 "$build/coverage-ctest.log"
fi
python3 - "$build" "${patterns[@]}" <<'PY'
import gzip, json, os, re, subprocess, sys
build, patterns = sys.argv[1], [re.compile(p) for p in sys.argv[2:]]
counts, files = {}, {}
for root, _, names in os.walk(build):
    for name in names:
        if not name.endswith(".gcda"):
            continue
        out = subprocess.run(["gcov", "--json-format", "--stdout", "-o", root, os.path.join(root, name)],
                             cwd=root, capture_output=True).stdout
        for line in out.splitlines():
            if not line.strip().startswith(b"{"):
                continue
            data = json.loads(line)
            for f in data.get("files", []):
                for fn in f.get("functions", []):
                    full = fn.get("demangled_name", fn["name"])
                    if any(p.search(full) for p in patterns):
                        counts[full] = counts.get(full, 0) + fn["execution_count"]
                        files[full] = f["file"]
never = [n for n, c in counts.items() if c == 0]
for name in sorted(counts):
    print("%10d  %s  (%s)" % (counts[name], name, os.path.relpath(files[name], build) if files[name].startswith("/") else files[name]))
print("%d functions, %d never ran" % (len(counts), len(never)))
sys.exit(1 if never or not counts else 0)
PY
