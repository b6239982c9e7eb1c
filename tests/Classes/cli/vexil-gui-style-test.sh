#!/usr/bin/env bash
# A level script's OnGUI draws a styled box in the headless player: a red
# background with a two-pixel yellow border at (40, 100, 240, 80) and the
# label "Vexil" centred in it in the built-in font, over a dark blue
# camera background. The built-in resources are the GUI test data's font
# with the engine's own built-in shaders (the GUI clip shaders among them).
# Usage: vexil-gui-style-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER FONT_RESOURCES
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

build_gui_data "$databuilder" "$descriptions" "$font_resources" "$builtin_shaders" "$managed"
"$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after 3 --resolution 320x320 \
    --screenshot "$work/frame.png" >"$work/out" 2>&1 </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"
# The data holds no built-in skin (looked up once); nothing else is missing.
if grep -E "Couldn't load default font|could not be loaded|Exception" "$work/out" | grep -qv "GameSkin"; then
    check clean-output 1 "$(grep -E "font|loaded|Exception" "$work/out")"
fi

# Rows count from the top. The border is two pixels wide on every side
# (the stretched middle blends into it); the label's glyphs lie in the
# middle, and the red shows round them.
"$frame_check" region "$work/frame.png" 24 \
    "40,104,2,72=255,255,0" "278,104,2,72=255,255,0" "44,100,232,2=255,255,0" "44,178,232,2=255,255,0" \
    "80,112,40,56=255,0,0" "200,112,40,56=255,0,0" "130,112,60,8=255,0,0" "130,160,60,8=255,0,0" \
    "130,125,60,30!255,0,0" \
    "0,0,320,98=0,0,128" "0,182,320,138=0,0,128" "0,100,38,80=0,0,128" "282,100,38,80=0,0,128"
check drawn $? "the styled box and its label are not where the style puts them"

# The label is white: some pixel in its box is close to white.
"$frame_check" region "$work/frame.png" 40 "130,125,60,30=255,0,0" >/dev/null 2>&1
[ $? -eq 1 ]
check label-drawn $? "no glyph was drawn over the red middle"

finish vexil-gui-style
