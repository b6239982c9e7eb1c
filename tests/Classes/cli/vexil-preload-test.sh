#!/usr/bin/env bash
# The front end brings the main menu's pictures in during start-up and the
# other screens' while the main menu idles, and leaves no trace of either on
# the screen. At start-up one frame draws a menu picture beside the screen
# between frames that draw nothing, the picture staying as the frame
# before left it, and the run's first picture is the menu's first frame, not
# that one. The front end's level loads and wakes in a frame of its own
# before that, which draws the menu whole but keeps it off the screen: the
# picture stays the start-up's, the frame list counts no draws for it, and
# the menu's first frame then compiles next to nothing. Then, in the
# shipped game,
# headless at 320 x 480, from a fresh profile, the menu draws more than it
# shows for a while after its buttons have popped in (each picture drawn
# once beside the screen), then settles at what it shows; a frame of that
# while and the settled frame are the same picture. The screens opened
# after that draw as ever (the layout and flow tests look at them).
# The front end also has the runtime compile the menu's scripts before the
# menu's first frame, and the other screens' and what they call while the
# menu idles: the menu's first frame compiles at most a handful of methods
# (none here), its level's first calls having been made in the frame kept
# off the screen, and so does the set-up screen, opened by the player's own
# taps (the welcome notice's OK, then the menu's button) after the menu
# idled, on its first frames (none here). The frame list's last column
# counts them. The warm-up's pace is counted in code, not time, so these
# figures do not move with the machine's load.
# Usage: vexil-preload-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

# The menu is left alone to frame 260; then the welcome notice's OK and,
# at frame 300, the set-up screen's button.
printf '%s\n' "261 touch down 0 160 272" "262 touch up 0 160 272" "300 touch down 0 119 270" \
    "301 touch up 0 119 270" >"$work/taps"
"$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --quit-after 360 --frame-times "$work/frames" \
    --input-replay "$work/taps" --screenshot-at "2:$work/start2.png" --screenshot-at "3:$work/start3.png" \
    --screenshot-at "5:$work/start5.png" \
    --screenshot-at "120:$work/loading.png" --screenshot-at "260:$work/settled.png" --screenshot "$work/setup.png" \
    >"$work/out" 2>&1 </dev/null
status=$?
test $status = 0 && grep -q "^Ran 360 frames" "$work/out" && ! grep -q Exception "$work/out"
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

# Frame 5: the front end's level, loaded and woken (its scripts' first
# calls compiled) without a pixel on the screen.
awk '$1 == 5 { found = 1; exit !($3 == 0 && $5 > 0) } END { if (!found) exit 1 }' "$work/frames"
check kept-off-screen $? "frame 5's draw calls and compiled methods: $(awk '$1 == 5 { print $3, $5 }' "$work/frames")"
"$frame_check" compare "$work/start2.png" "$work/start5.png" 0 >/dev/null
check kept-off-screen-picture $? "frame 5, drawing the menu off the screen, changed the picture: $("$frame_check" compare "$work/start2.png" "$work/start5.png" 0 2>&1 | head -3)"

# The settled menu's draw calls (its last frame's), and the frames before
# that drew more: the pictures drawn beside the screen.
settled=$(awk '$1 == 260 { print $3 }' "$work/frames")
loading=$(awk -v settled="${settled:-0}" '$1 > 70 && $1 <= 260 && $3 > settled { n++ } END { print n + 0 }' \
    "$work/frames")
awk -v settled="${settled:-0}" '$1 >= 250 && $1 <= 260 && $3 != settled { bad = 1 } END { exit bad }' "$work/frames" &&
    [ "$loading" -ge 1 ]
check draws $? "the menu settled at ${settled:-no} draw calls, with $loading frames after its pop-in drawing more: $(awk '$1 > 70 && $1 % 10 == 0 { printf "%s:%s ", $1, $3 }' "$work/frames")"
awk '$1 == 120 { found = 1; exit $3 > settled ? 0 : 1 } END { if (!found) exit 1 }' settled="${settled:-0}" \
    "$work/frames"
check loading-frame $? "frame 120 does not draw the pictures beside the screen"

"$frame_check" compare "$work/loading.png" "$work/settled.png" 0 >/dev/null
check same-picture $? "frame 120, drawing the pictures beside the screen, is not the settled menu: $("$frame_check" compare "$work/loading.png" "$work/settled.png" 0 2>&1 | head -3)"

# The methods the runtime compiled: the menu's first frame, and the most of
# any frame from the set-up screen's tap on (its first frame has them).
menu_compiles=$(awk -v first="${first:-0}" '$1 == first { print ($5 == "" ? -1 : $5) }' "$work/frames")
[ "${menu_compiles:--1}" -ge 0 ] && [ "$menu_compiles" -le 8 ]
check menu-compiles $? "the menu's first frame (${first:-none}) compiled ${menu_compiles:-no} methods (at most 8)"
! "$frame_check" compare "$work/settled.png" "$work/setup.png" 0 >/dev/null 2>&1
check setup-opened $? "the taps did not open another screen"
setup_compiles=$(awk '$1 >= 300 { if ($5 == "" || $5 < 0) { bad = 1 } else if ($5 > most) { most = $5; at = $1 } }
    END { print (bad ? -1 : most + 0) " " at + 0 }' "$work/frames")
[ "${setup_compiles% *}" -ge 0 ] && [ "${setup_compiles% *}" -le 8 ]
check setup-compiles $? "a frame of the set-up screen's opening (${setup_compiles#* }) compiled ${setup_compiles% *} methods (at most 8)"

finish vexil-preload
