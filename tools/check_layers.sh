#!/usr/bin/env bash
# Keeps the engine's layers and the game's folders pointing one way. Every
# quoted #include in engine/ and src/ is checked against the order
#
#   core < platform < render < mm < gui < app            (engine/<layer>)
#   < base < controls < video < the game's parts < program < src/main.cpp
#
# where the game's parts (src/match3, src/ranch, src/hub, ...) stand side by
# side: they may include each other, the folders below them and the engine.
# A file may include its own folder and the folders below it, never one above.
# A quoted include without a folder must name a file beside the includer (so
# nothing reaches another folder through the include path). Each offence is
# printed as "file:line: ..." and the check fails.
#
# The libraries get the same check: a layer's library must not need a symbol
# that only a library above it defines (a function declared low but defined
# high would link only because every program links everything).
#
#   tools/check_layers.sh [ROOT]     check the tree at ROOT (default: this one)
#   tools/check_layers.sh --libs DIR check the layer libraries libhm_<layer>.a
#                                    in the build folder DIR
#   tools/check_layers.sh --self-test
#                                    check small made-up trees: a clean one
#                                    must pass, one with an upward include
#                                    must fail and name the file and line;
#                                    the same for two small libraries
set -uo pipefail

layers=(core platform render mm gui app)
# The game's folders, lowest first; the folders of one entry (joined by ",")
# stand side by side. A game folder not named here is one of the parts.
game_tiers=(base controls video "PARTS" program)

check_tree() {
    local root="$1"
    [ -d "$root/engine" ] || { echo "check_layers: no engine/ folder in $root" >&2; return 2; }
    # First the list of files (for includes without a folder), then the
    # include lines as file:line:text, both with paths relative to the root.
    awk -v order="${layers[*]}" -v tiers="${game_tiers[*]}" '
        BEGIN {
            n = split(order, names, " ")
            for (i = 1; i <= n; i++) rank[names[i]] = i
            t = split(tiers, tierNames, " ")
            for (i = 1; i <= t; i++) {
                if (tierNames[i] == "PARTS") partsRank = n + i
                else gameRank[tierNames[i]] = n + i
            }
            mainRank = n + t + 1
        }
        function gameRankOf(folder) {
            return (folder in gameRank) ? gameRank[folder] : partsRank
        }
        function rankOf(path,    parts, count) {
            count = split(path, parts, "/")
            if (parts[1] == "engine") return (parts[2] in rank) ? rank[parts[2]] : 0
            if (parts[1] == "src") return (count == 2) ? mainRank : gameRankOf(parts[2])
            return 0
        }
        FNR == NR {
            exists[$0] = 1
            if (split($0, parts, "/") > 2 && parts[1] == "src") gameFolders[parts[2]] = 1
            next
        }
        {
            file = $0; sub(/:.*/, "", file)
            rest = substr($0, length(file) + 2)
            line = rest; sub(/:.*/, "", line)
            text = substr(rest, length(line) + 2)
            include = text; sub(/^[^"]*"/, "", include); sub(/".*/, "", include)
            own = rankOf(file)
            if (own == 0) next
            if (index(include, "/") > 0) {
                folder = include; sub(/\/.*/, "", folder)
                target = (folder in rank) ? rank[folder] : ((folder in gameFolders) ? gameRankOf(folder) : 0)
                if (target > own) {
                    printf "%s:%s: includes \"%s\": %s is above this file'"'"'s layer\n", file, line, include, folder
                    failed = 1
                }
            } else {
                dir = file; sub(/\/[^\/]*$/, "", dir)
                if (!((dir "/" include) in exists)) {
                    printf "%s:%s: includes \"%s\", which is not a file of its own folder\n", file, line, include
                    failed = 1
                }
            }
        }
        END { exit failed }
    ' <(cd "$root" && find engine $( [ -d src ] && echo src ) -type f | sort) \
      <(cd "$root" && grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inl' \
            '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' engine $( [ -d src ] && echo src ) | sort -t: -k1,1 -k2,2n)
    if [ $? -ne 0 ]; then
        echo "check_layers: upward includes found (order: ${layers[*]} < ${game_tiers[*]} < main)" >&2
        return 1
    fi
    echo "check_layers: every include points down (order: ${layers[*]} < ${game_tiers[*]} < main)"
}

check_libs() {
    local dir="$1" i
    command -v nm >/dev/null || { echo "check_layers: nm is missing" >&2; return 2; }
    for i in "${!layers[@]}"; do
        [ -f "$dir/libhm_${layers[$i]}.a" ] || { echo "check_layers: $dir/libhm_${layers[$i]}.a is missing" >&2; return 2; }
    done
    local tmp
    tmp="$(mktemp -d)"
    # The symbols of each library, tagged with its layer, the libraries side by side.
    for i in "${!layers[@]}"; do
        nm -g "$dir/libhm_${layers[$i]}.a" 2>/dev/null | sed "s/^/$i /" >"$tmp/$i" &
    done
    wait
    # A symbol a library needs is fine when it or a layer below defines it;
    # it is reported when only a layer above does.
    cat "$tmp"/* | awk -v order="${layers[*]}" '
        BEGIN { split(order, names, " ") }
        NF == 3 && $2 == "U" { need[$1 SUBSEP $3] = 1; next }
        NF >= 4 && $3 != "U" { if (!($4 in lowest) || $1 < lowest[$4]) lowest[$4] = $1 }
        END {
            for (key in need) {
                split(key, part, SUBSEP)
                if ((part[2] in lowest) && lowest[part[2]] > part[1])
                    printf "libhm_%s.a needs %s from libhm_%s.a\n", names[part[1] + 1], part[2], names[lowest[part[2]] + 1]
            }
        }' | c++filt | sort >"$tmp/report"
    rm -f "$tmp"/[0-9]*
    if [ -s "$tmp/report" ]; then
        cat "$tmp/report"
        rm -rf "$tmp"
        echo "check_layers: libraries need layers above them (order: ${layers[*]})" >&2
        return 1
    fi
    rm -rf "$tmp"
    echo "check_layers: every library needs only itself and the layers below it"
}

self_test() {
    local tmp status out
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp/good/engine/core" "$tmp/good/engine/render/scene" "$tmp/good/engine/app" \
             "$tmp/good/src/base" "$tmp/good/src/ranch" "$tmp/good/src/hub" "$tmp/good/src/program"
    printf '#pragma once\n' >"$tmp/good/engine/core/Types.h"
    printf '#pragma once\n#include "core/Types.h"\n' >"$tmp/good/engine/render/Texture.h"
    printf '#include "Texture.h"\n#include "render/Texture.h"\n' >"$tmp/good/engine/render/Texture.cpp"
    printf '#include "render/Texture.h"\n#include "core/Types.h"\n' >"$tmp/good/engine/render/scene/Mesh.cpp"
    printf '#include "render/Texture.h"\n' >"$tmp/good/engine/app/Application.cpp"
    printf '#pragma once\n#include "app/Application.h"\n' >"$tmp/good/src/base/Info.h"
    printf '#include "base/Info.h"\n#include "hub/Shop.h"\n' >"$tmp/good/src/ranch/Garden.h"
    printf '#include "ranch/Garden.h"\n' >"$tmp/good/src/hub/Shop.h"
    printf '#include "hub/Shop.h"\n#include "base/Info.h"\n' >"$tmp/good/src/program/Game.h"
    printf '#include "program/Game.h"\n' >"$tmp/good/src/main.cpp"
    if ! out="$(check_tree "$tmp/good" 2>&1)"; then
        echo "self-test: a clean tree was refused:"; echo "$out"; return 1
    fi

    cp -r "$tmp/good" "$tmp/bad"
    printf '#pragma once\n\n#include "render/Texture.h"\n' >"$tmp/bad/engine/core/Types.h"
    printf '#include "render/Texture.h"\n#include "gui/Widget.h"\n' >"$tmp/bad/engine/render/scene/Mesh.cpp"
    printf '#include "Game.h"\n' >"$tmp/bad/engine/app/Application.cpp"
    printf '#pragma once\n#include "ranch/Garden.h"\n' >"$tmp/bad/src/base/Info.h"
    printf '#include "base/Info.h"\n#include "program/Game.h"\n' >"$tmp/bad/src/ranch/Garden.h"
    out="$(check_tree "$tmp/bad" 2>&1)"; status=$?
    local expect
    for expect in 'engine/core/Types.h:3: includes "render/Texture.h"' \
                  'engine/render/scene/Mesh.cpp:2: includes "gui/Widget.h"' \
                  'engine/app/Application.cpp:1: includes "Game.h"' \
                  'src/base/Info.h:2: includes "ranch/Garden.h"' \
                  'src/ranch/Garden.h:2: includes "program/Game.h"'; do
        if ! grep -qF "$expect" <<<"$out"; then
            echo "self-test: missing report: $expect"; echo "$out"; return 1
        fi
    done
    if [ "$status" -ne 1 ]; then
        echo "self-test: upward includes did not fail the check (status $status)"; echo "$out"; return 1
    fi
    if [ "$(grep -c ': includes ' <<<"$out")" -ne 5 ]; then
        echo "self-test: reports beyond the five offences:"; echo "$out"; return 1
    fi
    echo "check_layers self-test: a clean tree passes, upward includes fail with file and line"

    # Libraries: core calling a function that only app defines.
    local cc="${CC:-cc}"
    if ! command -v "$cc" >/dev/null; then
        echo "self-test: no C compiler for the library check"; return 1
    fi
    mkdir -p "$tmp/libs"
    printf 'int Filler(void) { return 0; }\n' >"$tmp/libs/filler.c"
    printf 'int LowValue(void) { return 1; }\n' >"$tmp/libs/core.c"
    printf 'int KernelValue(void);\nint LowValue(void) { return KernelValue(); }\n' >"$tmp/libs/badcore.c"
    printf 'int LowValue(void);\nint KernelValue(void) { return LowValue() + 1; }\n' >"$tmp/libs/app.c"
    local l
    for l in filler core badcore app; do
        "$cc" -c "$tmp/libs/$l.c" -o "$tmp/libs/$l.o" || return 1
    done
    for l in "${layers[@]}"; do
        local object=filler.o
        [ -f "$tmp/libs/$l.o" ] && object="$l.o"
        ar rcs "$tmp/libs/libhm_$l.a" "$tmp/libs/$object" || return 1
    done
    if ! out="$(check_libs "$tmp/libs" 2>&1)"; then
        echo "self-test: clean libraries were refused:"; echo "$out"; return 1
    fi
    rm -f "$tmp/libs/libhm_core.a" && ar rcs "$tmp/libs/libhm_core.a" "$tmp/libs/badcore.o" || return 1
    out="$(check_libs "$tmp/libs" 2>&1)"; status=$?
    if [ "$status" -ne 1 ] || ! grep -qF 'libhm_core.a needs KernelValue from libhm_app.a' <<<"$out"; then
        echo "self-test: a call from core up to app was not reported (status $status):"; echo "$out"; return 1
    fi
    echo "check_layers self-test: clean libraries pass, a call up to a higher library fails"
}

if [ "${1:-}" = "--self-test" ]; then
    self_test
elif [ "${1:-}" = "--libs" ]; then
    check_libs "${2:?usage: check_layers.sh --libs BUILD_DIR}"
else
    check_tree "${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
fi
