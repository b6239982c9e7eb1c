#!/usr/bin/env bash
# The in-game interface and the pause panel in the headless player's tower
# game. Pixels, at 320 x 480 and at 768 x 1024, of a classic game's first
# frames of play against the same frame with the interface switched off:
# the counter panel, the pause button, the motion switch, the stack, the
# two digits and the screenshot button are drawn in their sprites' colours,
# the multi-player quads and the online corner picture nowhere, the digits
# read "18"; on a device without full motion the switch is mirrored: not
# drawn, and a tap on it does nothing. A touch-played game
# (interface-checks.py aims every touch from a first run's log): a press on
# the pause button released on the screenshot button, a release whose press
# was elsewhere, taps on the counter panel that show and hide the record
# marker (event 66 only when shown), a press unseen while an overlay was up,
# a tap while time is stopped, other keys, escape in game states 4 and 15:
# nothing; escape opens the pause panel with the state kept and time
# stopped; taps on the interface, escape again, a release on resume pressed
# before the panel opened, a press on resume released on quit: nothing;
# resume restores time scale 1; restart (event 65) starts the game again;
# quit leaves play and calls the main menu on the next frame. The panel by
# game mode: online only resume and quit at heights 292 and 232, local
# multi-player without the restart with hints, the classic game all four.
# Usage: vexil-interface-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

# play NAME RESOLUTION QUIT-AFTER [ENVIRONMENT...]: a play run of the
# observer's level with the replay $work/NAME.replay when there is one;
# output in $work/NAME, its status in NAME.status, the last frame in NAME.png.
play() {
    local name="$1" resolution="$2" quit="$3"
    shift 3
    local replay=()
    [ -f "$work/$name.replay" ] && replay=(--input-replay "$work/$name.replay")
    env VEXIL_OBSERVE=play VEXIL_TUTORIAL_DONE=1 "$@" "$vexil" --data "$data" --headless --fixed-fps 60 \
        --resolution "$resolution" --quit-after "$quit" --screenshot "$work/$name.png" "${replay[@]}" \
        >"$work/$name" 2>&1 </dev/null
    echo $? >"$work/$name.status"
}
# ran NAME: the run ended well (counted as one check).
ran() {
    test "$(cat "$work/$1.status")" = 0 && ! grep -q 'Exception' "$work/$1"
    check "$1-run" $? "exit $(cat "$work/$1.status"): $(grep -A3 Exception "$work/$1" | head -8; tail -5 "$work/$1")"
}
run() {
    play "$@"
    ran "$1"
}

# Pixels: the interface's frame, the frame without it, and a device
# without full motion (whose switch a tap then misses).
layout=45
for resolution in 320x480 768x1024; do
    play "drawn-$resolution" "$resolution" "$layout" VEXIL_FULL_MOTION=1 VEXIL_LAYOUT_FRAME="$layout" &
    play "off-$resolution" "$resolution" "$layout" VEXIL_FULL_MOTION=1 VEXIL_INTERFACE=off &
    wait
    ran "drawn-$resolution"
    ran "off-$resolution"
    python3 "$here/interface-frames.py" "$work/drawn-$resolution" "$work/drawn-$resolution.png" \
        "$work/off-$resolution.png" 0,1,2,3,4,5,6,7,13 8,9,10,11,12,14 18
    check "drawn-$resolution-pixels" $? "see above"

    python3 "$here/interface-checks.py" motion-tap "$work/drawn-$resolution" "$work/missed-$resolution.replay"
    check "missed-$resolution-aimed" $? "no tap aimed at the motion switch"
    play "still-$resolution" "$resolution" "$layout" VEXIL_LAYOUT_FRAME="$layout" &
    play "missed-$resolution" "$resolution" 80 VEXIL_LAYOUT_FRAME="$layout" &
    wait
    ran "still-$resolution"
    ran "missed-$resolution"
    python3 "$here/interface-frames.py" "$work/still-$resolution" "$work/still-$resolution.png" \
        "$work/off-$resolution.png" 0,1,3,4,5,6,7,13 2,8,9,10,11,12,14 18
    check "still-$resolution-pixels" $? "see above"
    python3 "$here/interface-checks.py" motion-missed "$work/missed-$resolution"
    check "missed-$resolution-tap" $? "see above"
done

# The touch-played game, aimed from a run that opens the panel.
printf '40 key down escape\n41 key up escape\n' >"$work/aim.replay"
run aim 320x480 50 VEXIL_LAYOUT_FRAME=38
python3 "$here/interface-checks.py" touches "$work/aim" "$work/touch.replay"
check touches-aimed $? "see above"
run touch 320x480 290 VEXIL_OVERLAY_FRAMES="78 84" VEXIL_TIME_SCALE_FRAME=95 VEXIL_BLOCKED_FRAMES="130 20"
python3 "$here/interface-checks.py" course "$work/touch"
check touch-course $? "see above"

# The panel by game mode: escape once play runs (a local game starts with
# the first player's name shown). The target game (30) needs its own
# resources, which this level does not have yet: the classic game stands
# for the modes that offer all four buttons.
printf '60 key down escape\n61 key up escape\n' >"$work/escape.replay"
for mode in 31 32 33; do
    cp "$work/escape.replay" "$work/mode-$mode.replay"
    play "mode-$mode" 320x480 70 VEXIL_GAME_TYPE="$mode" &
done
wait
for mode in 31 32 33; do ran "mode-$mode"; done
python3 "$here/interface-checks.py" modes "$work/mode-31" "$work/mode-32" "$work/mode-33"
check panel-by-mode $? "see above"

finish vexil-interface
