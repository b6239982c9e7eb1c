#!/usr/bin/env bash
# The front end brings the main menu's pictures in during start-up and the
# other screens' while the main menu idles, and leaves no trace of either on
# the screen. At start-up one frame draws a menu picture beside the screen
# between frames that draw nothing, the picture staying as the frame
# before left it, and the run's first picture is the menu's first frame, not
# that one. Then, in the shipped game,
# headless at 320 x 480, from a fresh profile, the menu draws more than it
# shows for a while after its buttons have popped in (each picture drawn
# once beside the screen), then settles at what it shows; a frame of that
# while and the settled frame are the same picture. The screens opened
# after that draw as ever (the layout and flow tests look at them).
# Usage: vexil-preload-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

"$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --quit-after 260 --frame-times "$work/frames" \
    --screenshot-at "2:$work/start2.png" --screenshot-at "3:$work/start3.png" \
    --screenshot-at "120:$work/loading.png" --screenshot "$work/settled.png" >"$work/out" 2>&1 </dev/null
status=$?
test $status = 0 && grep -q "^Ran 260 frames" "$work/out" && ! grep -q Exception "$work/out"
check run $? "exit $status: $(tail -5 "$work/out")"

# Start-up: frames 1, 2 and 4 draw nothing, frame 3 a menu picture beside
# the screen; the menu's first frame is the first picture.
awk '$1 <= 4 { d[$1] = $3 } END { exit !(d[1] == 0 && d[2] == 0 && d[3] > 0 && d[4] == 0) }' "$work/frames"
check start-up-draws $? "the first four frames' draw calls: $(awk '$1 <= 6 { printf "%s:%s ", $1, $3 }' "$work/frames")"
first=$(awk '$1 > 4 && $3 > 0 { print $1; exit }' "$work/frames")
grep -q "^First frame with draw calls: frame ${first:-none}," "$work/out"
check first-picture $? "the menu's first frame is ${first:-none}; the player says: $(grep '^First frame with draw' "$work/out")"
"$frame_check" compare "$work/start2.png" "$work/start3.png" 0 >/dev/null
check start-up-unchanged $? "frame 3, drawing a menu picture beside the screen, changed the picture: $("$frame_check" compare "$work/start2.png" "$work/start3.png" 0 2>&1 | head -3)"

# The settled menu's draw calls (its last frame's), and the frames before
# that drew more: the pictures drawn beside the screen.
settled=$(awk '$1 == 260 { print $3 }' "$work/frames")
loading=$(awk -v settled="${settled:-0}" '$1 > 70 && $3 > settled { n++ } END { print n + 0 }' "$work/frames")
awk -v settled="${settled:-0}" '$1 >= 250 && $3 != settled { bad = 1 } END { exit bad }' "$work/frames" &&
    [ "$loading" -ge 1 ]
check draws $? "the menu settled at ${settled:-no} draw calls, with $loading frames after its pop-in drawing more: $(awk '$1 > 70 && $1 % 10 == 0 { printf "%s:%s ", $1, $3 }' "$work/frames")"
awk '$1 == 120 { found = 1; exit $3 > settled ? 0 : 1 } END { if (!found) exit 1 }' settled="${settled:-0}" \
    "$work/frames"
check loading-frame $? "frame 120 does not draw the pictures beside the screen"

"$frame_check" compare "$work/loading.png" "$work/settled.png" 0 >/dev/null
check same-picture $? "frame 120, drawing the pictures beside the screen, is not the settled menu: $("$frame_check" compare "$work/loading.png" "$work/settled.png" 0 2>&1 | head -3)"

finish vexil-preload
