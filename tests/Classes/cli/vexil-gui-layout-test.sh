#!/usr/bin/env bash
# A level script lays out a label, a button and a toggle (each 120 x 40, in
# a column from the top left corner) with the built-in skin the builder
# writes; a replayed tap on the button is logged by the script once, a tap
# beside it not at all; the button's background and the label's glyphs are
# found in their rectangles of the headless frame.
# Usage: vexil-gui-layout-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER FONT_RESOURCES
#        BUILTIN_SHADERS MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
font_resources="$5"
builtin_shaders="$6"
managed="$7"
. "$(dirname "$0")/checks.sh"

build_gui_data "$databuilder" "$descriptions" "$font_resources" "$builtin_shaders" "$managed" --managed "$managed" --game-skin

# Taps in view points from the top left: on the button (0, 44, 120, 40),
# then beside it.
cat >"$work/taps.txt" <<'REPLAY'
3 touch down 0 60 64
4 touch up 0 60 64
6 touch down 0 200 64
7 touch up 0 200 64
REPLAY
XDG_DATA_HOME="$work/xdg" "$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after 10 \
    --input-replay "$work/taps.txt" --screenshot "$work/frame.png" >"$work/out" 2>&1 </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"

grep -qFx "skin GameSkin button background True border 4 scrollbar 15 thumb True" "$work/out"
check built-in-skin $? "the script drew without the built-in skin: $(grep -E 'skin' "$work/out")"
[ "$(grep -cFx "button pressed" "$work/out")" -eq 1 ]
check one-press $? "$(grep -cFx "button pressed" "$work/out") presses logged, expected 1"
if grep -E "Exception|could not be loaded|Couldn't load" "$work/out" >/dev/null; then
    check clean-output 1 "$(grep -E "Exception|loaded|Couldn't" "$work/out")"
fi

# The button's generated background: a light frame round a blue fill, the
# word in the middle; the label has no background, its glyphs are light.
"$frame_check" region "$work/frame.png" 24 \
    "5,49,12,30=70,70,130" "103,49,12,30=70,70,130" "0,44,120,3=200,200,200" "0,81,120,3=200,200,200" \
    "125,0,190,130=0,0,128" "0,0,120,40!0,0,128"
check drawn $? "the button's background or the label's glyphs are not where the layout puts them"

finish vexil-gui-layout
