#!/usr/bin/env bash
# The main camera's preset view in the shipped game, headless at 320 x 480,
# by the player's own replayed input: the preset loads its level view into
# the orbit's targets once, as the play level starts under the loading
# splash, so the first frame of play comes from that level view and the
# camera rises from it to the game's own start view (the table's corner at
# the bottom right sweeps through the frames in between); and the preset does
# not take the targets back afterwards: a finger dragged across the sky
# turns the camera, and it stays turned.
# Usage: vexil-camera-preset-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

run() { # name replay
    local name="$1"
    XDG_DATA_HOME="$work/$name-data" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --seed 1 --resolution 320x480 --quit-after 320 --input-replay "$2" \
        --screenshot-at "172:$work/$name-172.png" --screenshot-at "260:$work/$name-260.png" \
        --screenshot "$work/$name-320.png" >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran 320 frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}
differ() { # stage A B box...
    local stage="$1" a="$2" b="$3"
    shift 3
    "$frame_check" differ "$a" "$b" "$@" >/dev/null
    check "$stage" $? "$("$frame_check" differ "$a" "$b" "$@" 2>&1 | grep FAILED)"
}

# The tower game's button, its play button, and the first touch after the
# load (frame 170), which starts play; the splash is gone at frame 172.
printf '50 touch down 0 200 220\n51 touch up 0 200 220\n130 touch down 0 266 447\n136 touch up 0 266 447\n170 touch down 0 4 240\n171 touch up 0 4 240\n' \
    >"$work/play.replay"
# The same, then a finger dragged across the sky left of the tower.
{
    cat "$work/play.replay"
    printf '200 touch down 0 20 300\n'
    for i in 1 2 3 4 5 6 7 8 9 10; do printf '%d touch move 0 %d 300\n' $((200 + i)) $((20 + i * 12)); done
    printf '211 touch up 0 140 300\n'
} >"$work/drag.replay"
run play "$work/play.replay"
run drag "$work/drag.replay"

# From the preset's level view the camera rises a long way in its first
# frames: the table's corner moves far; the tower's view then holds.
differ rises-from-preset "$work/play-172.png" "$work/play-260.png" "250,380,70,100>14"
differ view-holds "$work/play-260.png" "$work/play-320.png" "0,0,320,480<1"
# The player's drag turns the camera, and nothing turns it back.
differ drag-turns "$work/drag-260.png" "$work/play-260.png" "0,0,320,480>10"
differ drag-kept "$work/drag-260.png" "$work/drag-320.png" "0,0,320,480<1"

finish vexil-camera-preset-test
