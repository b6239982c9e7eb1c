#!/usr/bin/env bash
# The quality level that a data folder's quality settings choose reaches the
# textures: a 2 x 2 texture of four colours (red, green over blue, white),
# with its mip levels, drawn on a quad by the headless player. The folder's
# level 0 ("Fastest") skips the top mip level, so the quad shows the next
# level's single pixel, the four colours' mean; the same folder choosing
# level 2 ("Simple", no skip) shows the four colours, and so does the
# first folder with level 2 stored as the player's preference.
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

# The stored quality preference chooses the level over the folder's, even in
# a preferences file with a damaged line: that line is reported with the
# preferences file's name (no data file's), the damaged copy set aside and
# the good lines written back.
prefs="$work/prefs-config/vexil"
mkdir -p "$prefs"
printf 'MirelUserDefaults 1\nint\tMirelGraphicsQuality\t2\nint\tScreenmanager Resolution Width\tx\n' \
    >"$prefs/UserDefaults.txt"
XDG_DATA_HOME="$work/prefs-xdg" XDG_CONFIG_HOME="$work/prefs-config" "$vexil" --data "$work/fastest-data" \
    --headless --fixed-fps 30 --quit-after 3 --resolution 320x320 --screenshot "$work/prefs.png" \
    >"$work/prefs-out" 2>&1 </dev/null
status=$?
check "prefs-run-status" "$status" "exit $status, expected 0: $(tail -20 "$work/prefs-out")"
line=$(grep "The user defaults file" "$work/prefs-out")
[ "$line" = "The user defaults file '$prefs/UserDefaults.txt' is damaged (line 3). It was set aside as \
'$prefs/UserDefaults.txt.damaged'; the value of its one good line is kept." ]
check prefs-damage-named $? "line: $line"
[ "$(cat "$prefs/UserDefaults.txt")" = "$(printf 'MirelUserDefaults 1\nint\tMirelGraphicsQuality\t2')" ]
check prefs-good-lines-kept $? "$(cat "$prefs/UserDefaults.txt")"
"$frame_check" pixels "$work/prefs.png" 8 \
    20,160=0,0,128 120,80=255,0,0 200,80=0,255,0 120,240=0,0,255 200,240=255,255,255
check prefs-choose-the-top-mip $? "the kept preference for level 2 does not show the texture's four colours"

"$frame_check" pixels "$work/fastest.png" 8 \
    20,160=0,0,128 120,80=128,128,128 200,80=128,128,128 120,240=128,128,128 200,240=128,128,128
check fastest-shows-the-lower-mip $? "level 0 does not show the skipped mip level's mean colour"
"$frame_check" pixels "$work/simple.png" 8 \
    20,160=0,0,128 120,80=255,0,0 200,80=0,255,0 120,240=0,0,255 200,240=255,255,255
check simple-shows-the-top-mip $? "level 2 does not show the texture's four colours"

finish vexil-quality
