#!/usr/bin/env bash
# The tower reads from every side the camera goes to: in the shipped level,
# headless, three views of a fresh game (the start view; the camera orbited
# a quarter turn by the player's own held key, which brings the sunlit side
# to the right) each show both visible faces of the tower at least a third
# as bright as the sunlit face, with the blocks' edges visible on the darker
# face (frame-check shade); the tutorial's camera move turns to the sunlit
# side, which reads as well, measured on its own (seen head on, the sunlit
# face is brighter than from the corner views). The start view still shows
# the tower lit from the left against the sky (frame-check tower).
# Usage: vexil-tower-shading-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

# The level's sky colour (0.55, 0.74, 0.93) in bytes.
sky=140,189,237
# Right arrow held for 120 frames: 0.75 degrees of yaw a frame.
printf '40 key down right\n160 key up right\n' >"$work/orbit.replay"

shot() { # name frames [replay]
    shipped_replay "${3:-/dev/null}" "$work/$1.entered"
    XDG_DATA_HOME="$work/xdg-$1" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 \
        --quit-after $(($2 + PLAY_OFFSET)) --input-replay "$work/$1.entered" --screenshot "$work/$1.png" \
        >"$work/$1.out" 2>&1 </dev/null
    check "$1-status" $? "exit status: $(tail -20 "$work/$1.out")"
}
shot start 60
shot orbit 200 "$work/orbit.replay"
shot tutorial 450

"$frame_check" tower "$work/start.png" "$sky"
check start-frame $? "the start view does not show the tower lit from the left"
# The scene lighting's overlay round the plinth, hidden (black) as the game
# starts, adds nothing there: no black band round the plinth, the sky shows.
"$frame_check" pixels "$work/start.png" 3 "79,384=$sky" "240,384=$sky" "291,479=$sky" >/dev/null
check hidden-overlay $? "the hidden overlay draws a black band round the plinth"
"$frame_check" shade "$sky" 0.33 "$work/start.png" "$work/orbit.png"
check shaded-side $? "a side of the tower is too dark to read"
"$frame_check" shade "$sky" 0.33 "$work/tutorial.png"
check tutorial-side $? "a side of the tower in the tutorial's view is too dark to read"

finish vexil-tower-shading
