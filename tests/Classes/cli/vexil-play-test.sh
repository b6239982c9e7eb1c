#!/usr/bin/env bash
# The shipped game played as a new player plays it (its level's copy with the
# pose probe, tower seed 1), in the headless player at 320 x 480 with touch
# and key replays (a fresh profile, so the first
# game runs the tutorial: step 2 turns the camera to a block, which the
# first tap selects and the second pushes out; a tap drops it on top and
# the next selection ends the tutorial).
# - Restart from the pause panel builds a fresh tower: nothing floats over
#   its top (screenshot) and, once settled, no block moves more than 5 cm
#   (the pose probe, which watches the new tower from its own settling).
# - The screenshot button writes the view as a JPEG and opens the share
#   panel; its close button ends the share and play goes on: escape then
#   opens the pause panel (screenshot). Where the picture cannot be written
#   (no Documents folder, or a folder in the picture's place) the panel opens
#   all the same and play goes on the same way.
# - The drag hint of a loose selected block is its picture, a round badge
#   with an arrow, clear round it: never the orange and white checker.
# - Pausing with the pause button leaves no ring of that tap over the panel.
# - The last frame after the pause panel's quit shows no parked blocks.
# Pictures are compared with their rasterised references in ART.
# Usage: vexil-play-test.sh VEXIL DATA_FOLDER FRAME_CHECK ART
set -u
vexil="$1"
data="$2"
frame_check="$3"
art="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

sky=140,189,237

# play NAME QUIT-AFTER: the replay $work/NAME.replay with a profile and a
# Documents folder of the run's own ($work/NAME.home); output in $work/NAME,
# its exit status in NAME.status, the last frame in NAME.png.
play() {
    local name="$1" quit="$2"
    mkdir -p "$work/$name.home/data/vexil"
    share_driver_shaders "$work/$name.home/cache"
    XDG_DATA_HOME="$work/$name.home/data" XDG_CONFIG_HOME="$work/$name.home/config" \
        XDG_CACHE_HOME="$work/$name.home/cache" "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$quit" --screenshot "$work/$name.png" \
        --input-replay "$work/$name.replay" >"$work/$name" 2>&1 </dev/null
    echo $? >"$work/$name.status"
}
# ran NAME: the run ended well (one check).
ran() {
    test "$(cat "$work/$1.status")" = 0 && ! grep -q 'Exception' "$work/$1"
    check "$1-run" $? "exit $(cat "$work/$1.status"): $(grep -A3 Exception "$work/$1" | head -8; tail -5 "$work/$1")"
}

# The first turn, played through the tutorial, and the selection that ends it.
# While the tutorial shows, escape and the screenshot button are refused: the
# screenshot line and the quit run's empty frame also show that this prefix
# ended it, as the runs that share it need.
tutorial_turn >"$work/turn"
replay() { # name lines...
    local name="$1"
    shift
    { cat "$work/turn"; printf '%s\n' "$@"; } >"$work/$name.replay"
}
# The pause panel's restart stands at (125, 282) on the 320 x 480 reference
# screen (y up), quit at (140, 232); the screenshot button is the bottom
# left corner's, the pause button the clock's panel at the top right.
replay restart '600 key down escape' '601 key up escape' '620 touch down 0 160 178' '621 touch up 0 160 178'
# The share panel's close button is at its bottom right (262, 414).
replay shot '600 touch down 0 25 455' '601 touch up 0 25 455' '620 touch down 0 262 414' '621 touch up 0 262 414' \
    '640 key down escape' '641 key up escape'
cp "$work/shot.replay" "$work/no-documents.replay"
cp "$work/shot.replay" "$work/unwritable.replay"
replay ring '600 touch down 0 270 22' '601 touch up 0 270 22'
replay quit '600 key down escape' '601 key up escape' '620 touch down 0 160 268' '621 touch up 0 160 268'
printf '320 touch down 0 160 370\n323 touch up 0 160 370\n' >"$work/hint.replay"

mkdir -p "$work/no-documents.home/data/vexil" "$work/unwritable.home/data/vexil/Documents/Local/LastScreenGrab.jpg"
touch "$work/no-documents.home/data/vexil/Documents"

play restart 900 &
play shot 660 &
play hint 430 &
wait
play no-documents 660 &
play unwritable 660 &
play ring 640 &
wait
play quit 700
for run in restart shot hint no-documents unwritable ring quit; do ran "$run"; done

# Restart: the new tower's top is clear sky above it (the top reaches 19
# pixels from the view's top edge), and it stands still.
"$frame_check" region "$work/restart.png" 4 106,0,108,16="$sky"
check restart-top-in-place $? "something stands over the restarted tower's top"
moved="$(sed -n 's/.*furthest move \([0-9.]*\) cm.*/\1/p' "$work/restart")"
awk -v moved="${moved:-99}" 'BEGIN { exit !(moved < 5.0) }'
check restart-stands $? "a block of the restarted tower moved ${moved:-?} cm: $(grep 'tower blocks' "$work/restart")"

# The screenshot button: the JPEG (in the profile's folder), then the pause
# panel's resume button (green) over the play field.
shot="$(find "$work/shot.home/data/vexil/Documents" -name LastScreenGrab.jpg | head -1)"
test -n "$shot" && test "$(head -c 3 "$shot" | od -An -tx1 | tr -d ' ')" = ffd8ff
check screenshot-written $? "no JPEG picture: $(find "$work/shot.home" | head -20)"
for run in shot no-documents unwritable; do
    python3 - "$work/$run.png" "$here/../../support" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import pictures
shot = pictures.Picture(sys.argv[1])
# The resume button's green face (its white sign in the middle aside).
region = [shot.rgba(x, y) for y in range(115, 140) for x in range(130, 190)]
green = sum(1 for r, g, b, a in region if g > r + 25 and g > b + 25)
sys.exit(0 if green >= 0.7 * len(region) else 1)
PY
    check "$run-play-goes-on" $? "escape after the screenshot button did not pause"
done
# The drag hint at its resting place (10, 340), 32 pixels square: the
# corners clear, and its picture as drawn.
"$frame_check" region "$work/hint.png" 12 10,108,2,2="$sky" 40,108,2,2="$sky" 10,138,2,2="$sky" \
    40,138,2,2="$sky"
check drag-hint-corners $? "the drag hint's corners are not clear"
python3 - "$work/hint.png" "$art/hud/drag-hint.png" "$here/../../support" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
import pictures
why = pictures.shows(pictures.Picture(sys.argv[1]), (10, 340, 42, 372), pictures.Picture(sys.argv[2]))
if why:
    print("the drag hint:", why)
    sys.exit(1)
PY
check drag-hint-picture $? "see above"

# The sky under the pause button, where the tap's ring would stand.
"$frame_check" region "$work/ring.png" 8 240,46,60,14="$sky"
check no-ring-while-paused $? "the pausing tap's ring stands over the paused game"

# After quit: the level without its tower and heads-up display.
"$frame_check" region "$work/quit.png" 4 0,0,320,480="$sky"
check quit-last-frame $? "the last frame after quit shows more than the sky"

finish vexil-play
