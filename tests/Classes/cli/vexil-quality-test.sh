#!/usr/bin/env bash
# The quality level that a data folder's quality settings choose reaches the
# textures: a 2 x 2 texture of four colours (red, green over blue, white),
# with its mip levels, drawn on a quad by the headless player. The folder's
# level 0 ("Fastest") skips the top mip level, so the quad shows the next
# level's single pixel, the four colours' mean; the same folder choosing
# level 2 ("Simple", no skip) shows the four colours.
# Usage: vexil-quality-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/simple"
sed 's/"m_DefaultMobileQuality": 0/"m_DefaultMobileQuality": 2/' "$descriptions/mainData.json" >"$work/simple/mainData.json"
grep -q '"m_DefaultMobileQuality": 2' "$work/simple/mainData.json"
check simple-description $? "the description does not choose quality level 0"

for variant in fastest simple; do
    if [ "$variant" = fastest ]; then
        source_folder="$descriptions"
    else
        source_folder="$work/simple"
    fi
    "$databuilder" "$work/$variant-data" "$source_folder"/*.json >"$work/$variant-build" 2>&1
    check "$variant-build-data" $? "$(cat "$work/$variant-build")"
    # A preferences folder of its own: a stored quality preference would
    # choose the level instead.
    XDG_DATA_HOME="$work/$variant-xdg" "$vexil" --data "$work/$variant-data" --headless --fixed-fps 30 \
        --quit-after 3 --resolution 320x320 --screenshot "$work/$variant.png" >"$work/$variant-out" 2>&1 </dev/null
    status=$?
    check "$variant-run-status" "$status" "exit $status, expected 0: $(tail -20 "$work/$variant-out")"
done

"$frame_check" pixels "$work/fastest.png" 8 \
    20,160=0,0,128 120,80=128,128,128 200,80=128,128,128 120,240=128,128,128 200,240=128,128,128
check fastest-shows-the-lower-mip $? "level 0 does not show the skipped mip level's mean colour"
"$frame_check" pixels "$work/simple.png" 8 \
    20,160=0,0,128 120,80=255,0,0 200,80=0,255,0 120,240=0,0,255 200,240=255,255,255
check simple-shows-the-top-mip $? "level 2 does not show the texture's four colours"

finish vexil-quality
