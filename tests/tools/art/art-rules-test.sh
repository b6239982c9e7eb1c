#!/usr/bin/env bash
# The build's rules for pictures drawn as SVG, on a small project of their
# own: a listed picture is rasterised at its size; a missing SVG and a
# missing rsvg-convert each stop the configuration with a line naming them.
# Usage: art-rules-test.sh MIREL_CMAKE
set -u
rules="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

mkdir -p "$work/src/art"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(ArtRules C)
include("$rules")
set(pictures)
set(pieces)
mirel_add_svg_pictures(LIST "\${PICTURE_LIST}" SOURCE_DIR "\${CMAKE_SOURCE_DIR}/art"
  OUTPUT_DIR "\${CMAKE_BINARY_DIR}/art" OUTPUTS pictures ATLAS_PIECES pieces)
add_custom_target(pictures ALL DEPENDS \${pictures})
CMAKE
cat >"$work/src/art/dot.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><circle cx="8" cy="8" r="6" fill="#c88a4e"/></svg>
SVG
printf 'dot.svg 24 20 Test/Dot TestDotTexture\n' >"$work/good.txt"
printf 'dot.svg 24 20 Test/Dot TestDotTexture\nsub/missing.svg 8 8 Test/Missing TestMissingTexture\n' >"$work/missing.txt"
printf 'dot.svg 24 x Test/Dot\n' >"$work/bad.txt"

# CMake wraps its messages: the logs are read as one line.
said() { tr '\n' ' ' <"$work/$1.log" | tr -s ' ' | grep -q "$2"; }
configure() { # name list [cmake arguments]
    local name="$1" list="$2"
    shift 2
    cmake -S "$work/src" -B "$work/$name" -G Ninja -DPICTURE_LIST="$list" "$@" >"$work/$name.log" 2>&1
}

if configure good "$work/good.txt" && cmake --build "$work/good" >>"$work/good.log" 2>&1; then
    size="$(od -An -tu1 -j16 -N8 "$work/good/art/dot.png" | tr -s ' ')"
    [ "$size" = " 0 0 0 24 0 0 0 20" ] || fail "dot.png is not 24 x 20: $size"
else
    fail "a listed picture does not build: $(tail -5 "$work/good.log")"
fi
if configure missing "$work/missing.txt"; then
    fail "a missing SVG configures"
elif ! said missing 'art/sub/missing.svg: missing'; then
    fail "the error does not name the missing SVG: $(grep -A3 'Error' "$work/missing.log" | head -5)"
fi
if configure nodrawer "$work/good.txt" -DMIREL_RSVG_CONVERT=MIREL_RSVG_CONVERT-NOTFOUND; then
    fail "the build configures without rsvg-convert"
elif ! said nodrawer 'rsvg-convert (librsvg2-bin) is needed to draw .*dot.svg'; then
    fail "the error does not name rsvg-convert: $(grep -A3 'Error' "$work/nodrawer.log" | head -5)"
fi
if configure bad "$work/bad.txt"; then
    fail "a malformed list line configures"
elif ! said bad 'expected "file.svg width height resource label \[point | half\]"'; then
    fail "the error does not say what a line holds: $(grep -A3 'Error' "$work/bad.log" | head -5)"
fi
exit $failed
