#!/usr/bin/env bash
# What the player's wiring gives a script, in the headless player: a renderer
# without a material instantiates the built-in "Default-Diffuse.mat"; a cube
# primitive comes with the built-in mesh, that material and a box collider
# and is drawn in the middle of the frame; OnRenderObject runs once after
# each of the level's two cameras in every frame.
# Usage: vexil-seams-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

"$vexil" --data "$data" --headless --quit-after 6 --fixed-fps 60 --resolution 160x240 \
    --screenshot "$work/frame.png" >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"

grep -qFx "seams material Default-Diffuse (Instance)" "$work/out"
check builtin-material $? "standard output: $(grep '^seams material' "$work/out")"
grep -qFx "seams primitive Cube mesh Cube material Default-Diffuse collider 1 1 1" "$work/out"
check primitive $? "standard output: $(grep '^seams primitive' "$work/out")"
renders="$(grep '^seams renders ' "$work/out" | sort | uniq -c | awk '{print $1 " x " $4}')"
[ "$renders" = "5 x 2" ]
check render-object-per-camera $? "counts of OnRenderObject calls per frame: $renders"

# The background (0, 0, 0.5) in bytes at the corners, the cube in the middle.
"$frame_check" drawn "$work/frame.png" 0,0,128
check primitive-drawn $? "the frame does not show the primitive"

finish vexil-seams
