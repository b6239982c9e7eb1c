#!/usr/bin/env bash
# GUI elements drawn by the headless player over its camera: the builder
# bakes the built-in font from DejaVu Sans; a camera with a GUI layer shows
# a GUI text centred at (0.5, 0.75) and a red GUI texture at (0.5, 0.25),
# half the frame wide and a quarter high, over a dark blue background.
# Usage: vexil-gui-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
. "$(dirname "$0")/checks.sh"

build_and_screenshot "$vexil" "$databuilder" "$descriptions"/*.json
if grep -q "Couldn't load default font" "$work/out"; then
    check default-font 1 "the built-in font did not load: $(grep "font" "$work/out")"
fi

# Rows count from the top: the texture covers columns 80 to 239 and rows
# 200 to 279; the text's box is centred on (160, 80).
"$frame_check" region "$work/frame.png" 8 \
    "81,201,158,78=255,0,0" \
    "0,0,320,40=0,0,128" "0,120,320,70=0,0,128" "0,290,320,30=0,0,128" \
    "0,200,70,80=0,0,128" "250,200,70,80=0,0,128" \
    "130,70,60,20!0,0,128" "0,60,100,40=0,0,128" "220,60,100,40=0,0,128"
check drawn $? "the GUI text and texture are not where the layout puts them"

# The region check itself fails where it must: nothing is drawn in the
# frame's top band, and the texture is not the background.
"$frame_check" region "$work/frame.png" 8 "0,0,320,40!0,0,128" >/dev/null 2>&1
[ $? -eq 1 ]
check region-fails-on-empty $? "a region without drawing passed as drawn on"
"$frame_check" region "$work/frame.png" 8 "81,201,158,78=0,0,128" >/dev/null 2>&1
[ $? -eq 1 ]
check region-fails-on-colour $? "the texture passed as background"

finish vexil-gui
