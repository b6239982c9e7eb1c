#!/usr/bin/env bash
# Textures from a data folder: the builder makes one texture from a PNG file
# and one from a grid of colours, and the headless player draws each on a
# quad that fills half of its frame (red, green over blue, white from the
# file; yellow, cyan over magenta, black from the grid).
# Usage: vexil-texture-data-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
. "$(dirname "$0")/checks.sh"

build_and_screenshot "$vexil" "$databuilder" "$descriptions"/*.json
"$frame_check" pixels "$work/frame.png" 8 \
    40,80=255,0,0 120,80=0,255,0 40,240=0,0,255 120,240=255,255,255 \
    200,80=255,255,0 280,80=0,255,255 200,240=255,0,255 280,240=0,0,0
check drawn $? "the textures are not drawn as built"

finish vexil-texture-data
