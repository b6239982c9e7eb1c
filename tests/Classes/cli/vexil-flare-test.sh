#!/usr/bin/env bash
# A level's lights with lens flares, seen by a camera with a flare layer:
# the right light shows a red quad at its place and a green one at the
# screen centre; the left light stands behind a box on layer 0 and shows
# nothing; the upper light stands behind a box on layer 2, which flares
# ignore, and shows its yellow quad. The flares fade in over a third of a
# second, so the player runs 20 frames at 30 frames a second.
# Usage: vexil-flare-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER BUILTIN_DESCRIPTION
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
builtin="$5"
. "$(dirname "$0")/checks.sh"

"$databuilder" "$work/Data" "$descriptions"/*.json "$builtin" >"$work/build-out" 2>&1
check build-data $? "$(cat "$work/build-out")"
"$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after 20 --resolution 320x320 \
    --screenshot "$work/frame.png" >"$work/out" 2>&1 </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"

# The lights project 160 / tan(30 degrees) / 5, about 55 pixels, from the
# centre; each quad reaches about 16 pixels from its centre.
"$frame_check" pixels "$work/frame.png" 12 215,160=255,0,0 160,160=0,255,0
check visible $? "the right light's flare is not at its place and at the centre"
"$frame_check" pixels "$work/frame.png" 12 105,160=0,0,0
check hidden $? "the flare behind the layer-0 box is drawn"
"$frame_check" pixels "$work/frame.png" 12 160,105=255,255,0
check ignored-layer $? "the flare behind the layer-2 box is hidden"
"$frame_check" pixels "$work/frame.png" 12 5,5=0,0,0 260,260=0,0,0
check background $? "flares outside their quads"

finish vexil-flare
