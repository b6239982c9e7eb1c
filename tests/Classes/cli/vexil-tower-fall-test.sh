#!/usr/bin/env bash
# The tower falls under a finger and the game ends in its results menu, in
# the shipped game (tower seed 1, headless, 320 x 480), by replayed touches
# and keys only. The player taps a side block of layer 1 where its end shows,
# pushes it out with a tap on its end and drops it on top when it hovers
# there; lowers the view (down arrow) and turns it (right arrow) until the
# layer's other side block shows, selects and pushes it out in the same way
# and drops it on top: the tower still stands on the layer's middle block
# alone. Lowered again, the view shows that block: a tap selects it and one
# push on its end brings the tower down. Three runs of the same touches:
# without that last push the tower stands; with it, 250 frames later the
# blocks lie on the ground where the tower stood and no menu shows yet, and
# 200 frames after that the results menu covers the sky it left.
# Usage: vexil-tower-fall-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

# Points from the top left of the 320 x 480 screen, frames of play.
cat >"$work/standing.replay" <<'REPLAY'
310 touch down 1 117 352
311 touch up 1 117 352
440 touch down 2 160 266
442 touch up 2 160 266
560 touch down 3 160 75
561 touch up 3 160 75
770 key down down
830 key up down
840 key down right
870 key up right
890 touch down 4 178 340
891 touch up 4 178 340
1030 touch down 5 133 268
1032 touch up 5 133 268
1160 touch down 6 160 62
1161 touch up 6 160 62
1390 key down down
1450 key up down
1490 touch down 7 112 328
1491 touch up 7 112 328
REPLAY
{ cat "$work/standing.replay"; printf '1640 touch down 8 112 262\n1642 touch up 8 112 262\n'; } >"$work/fallen.replay"

run() { # name replay frames
    shipped_replay "$work/$2.replay" "$work/$1.entered"
    XDG_DATA_HOME="$work/xdg-$1" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after $(($3 + PLAY_OFFSET)) --input-replay "$work/$1.entered" --screenshot "$work/$1.png" \
        >"$work/$1.out" 2>&1 </dev/null
}
run standing standing 2090 &
standing=$!
run falling fallen 1890 &
falling=$!
run fallen fallen 2090
check fallen-status $? "exit status: $(tail -20 "$work/fallen.out")"
wait "$falling"
check falling-status $? "exit status: $(tail -20 "$work/falling.out")"
wait "$standing"
check standing-status $? "exit status: $(tail -20 "$work/standing.out")"
! grep -q 'Exception' "$work/standing.out" "$work/falling.out" "$work/fallen.out"
check no-exceptions $? "$(grep -m5 'Exception' "$work/standing.out" "$work/falling.out" "$work/fallen.out")"

# Where the tower stood: tower without the last push, sky with it.
sky=140,189,237
"$frame_check" region "$work/standing.png" 12 150,40,20,120\!$sky
check tower-stands-without-the-push $? "the standing tower is missing from the middle of the view"
"$frame_check" region "$work/fallen.png" 12 150,40,20,120=$sky
check tower-fell $? "the middle of the view shows no sky where the tower stood"
# The results menu: its buttons show over the sky, which the falling frame
# shows there; the sky above stays.
"$frame_check" differ "$work/falling.png" "$work/fallen.png" 62,214,56,40\>30 152,216,56,40\>30 120,50,80,60\<5
check results-menu $? "the results menu does not show after the fall"

finish vexil-tower-fall
