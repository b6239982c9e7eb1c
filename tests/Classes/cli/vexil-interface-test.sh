#!/usr/bin/env bash
# The in-game interface and the pause panel in the headless player's tower
# game. Pixels, at 320 x 480 and at 768 x 1024, of a classic game's first
# frames of play against the same frame with the interface switched off:
# the counter panel, the pause button, the motion switch, the stack, the
# two digits and the screenshot button are drawn in their sprites' colours,
# the multi-player quads and the online corner picture nowhere, the digits
# read "18"; on a device without full motion the switch is mirrored: not
# drawn, and a tap on it does nothing; SetStackCount(1) and (2) leave one
# and two stack sprites; counts 0 and 3 show all three, 5 changes nothing,
# hiding or showing a quad twice is hiding or showing it once. A touch-played game
# (interface-checks.py aims every touch from a first run's log): a press on
# the pause button released on the screenshot button, a release whose press
# was elsewhere, taps on the counter panel that show and hide the record
# marker (event 66 only when shown), a press unseen while an overlay was up,
# a tap while time is stopped, other keys, escape in game states 4 and 15:
# nothing; escape opens the pause panel with the state kept and time
# stopped; taps on the interface: nothing; escape again resumes, the pause
# button pauses again; a release on resume pressed before the panel opened,
# a press on resume released on quit: nothing; resume restores time scale 1; restart (event 65) starts the game again;
# quit leaves play and calls the main menu on the next frame. The panel by
# game mode: online only resume and quit at heights 292 and 232, local
# multi-player without the restart with hints, the classic game all four;
# quitting the online game resets the online client and goes back a
# screen on the next frame. A standing share screen closes with escape and
# with a tap.
# The sprites are compared with the rasterised atlas in ART.
# Usage: vexil-interface-test.sh VEXIL DATA_FOLDER ART
set -u
vexil="$1"
data="$2"
art="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

# play NAME RESOLUTION QUIT-AFTER [ENVIRONMENT...] [--PLAYER-OPTION...]: a
# play run of the observer's level with the replay $work/NAME.replay when
# there is one; output in $work/NAME, its status in NAME.status, the last
# frame in NAME.png. The arguments from the first one that starts with
# "--" on are the player's.
play() {
    local name="$1" resolution="$2" quit="$3" environment=()
    shift 3
    while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do
        environment+=("$1")
        shift
    done
    local replay=()
    [ -f "$work/$name.replay" ] && replay=(--input-replay "$work/$name.replay")
    env VEXIL_OBSERVE=play VEXIL_TUTORIAL_DONE=1 "${environment[@]}" "$vexil" --data "$data" --headless \
        --draw-screenshots-only \
        --fixed-fps 60 --resolution "$resolution" --quit-after "$quit" --screenshot "$work/$name.png" \
        "${replay[@]}" "$@" >"$work/$name" 2>&1 </dev/null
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
# A device with full motion: its replay gives the device's attitude.
for name in drawn-320x480 off-320x480 drawn-768x1024 off-768x1024 stack-1 stack-2; do
    printf '1 attitude 0 0 0 1\n' >"$work/$name.replay"
done
for resolution in 320x480 768x1024; do
    play "drawn-$resolution" "$resolution" "$layout" VEXIL_LAYOUT_FRAME="$layout" &
    play "off-$resolution" "$resolution" "$layout" VEXIL_INTERFACE=off &
    wait
    ran "drawn-$resolution"
    ran "off-$resolution"
    python3 "$here/interface-frames.py" "$work/drawn-$resolution" "$work/drawn-$resolution.png" \
        "$work/off-$resolution.png" 0,1,2,3,4,5,6,7,13 8,9,10,11,12,14 18 "$art"
    check "drawn-$resolution-pixels" $? "see above"

    python3 "$here/interface-checks.py" motion-tap "$work/drawn-$resolution" "$work/missed-$resolution.replay"
    check "missed-$resolution-aimed" $? "no tap aimed at the motion switch"
    # The device without full motion at the layout's frame, before the taps
    # (at 60 and 66) of the same run.
    play "missed-$resolution" "$resolution" 80 VEXIL_LAYOUT_FRAME="$layout" \
        --screenshot-at "$layout:$work/still-$resolution.png"
    ran "missed-$resolution"
    python3 "$here/interface-frames.py" "$work/missed-$resolution" "$work/still-$resolution.png" \
        "$work/off-$resolution.png" 0,1,3,4,5,6,7,13 2,8,9,10,11,12,14 18 "$art"
    check "still-$resolution-pixels" $? "see above"
    python3 "$here/interface-checks.py" motion-missed "$work/missed-$resolution"
    check "missed-$resolution-tap" $? "see above"
done

# The stack of three sprites with one and with two of them shown.
play stack-1 320x480 "$layout" VEXIL_STACK_COUNT=1 VEXIL_LAYOUT_FRAME="$layout" &
play stack-2 320x480 "$layout" VEXIL_STACK_COUNT=2 VEXIL_LAYOUT_FRAME="$layout" &
wait
ran stack-1
ran stack-2
python3 "$here/interface-frames.py" "$work/stack-1" "$work/stack-1.png" "$work/off-320x480.png" \
    0,1,2,3,6,7,13 4,5,8,9,10,11,12,14 18 "$art"
check stack-1-pixels $? "see above"
python3 "$here/interface-frames.py" "$work/stack-2" "$work/stack-2.png" "$work/off-320x480.png" \
    0,1,2,3,4,6,7,13 5,8,9,10,11,12,14 18 "$art"
check stack-2-pixels $? "see above"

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
    # The online game then quits from the panel (its quit button stands at
    # 140, 232 on the reference screen, 40 x 40).
    [ "$mode" = 33 ] && printf '64 touch down 0 160 228\n66 touch up 0 160 228\n' >>"$work/mode-33.replay"
    play "mode-$mode" 320x480 70 VEXIL_GAME_TYPE="$mode" VEXIL_QUAD_CASES=1 &
done
wait
for mode in 31 32 33; do ran "mode-$mode"; done
python3 "$here/interface-checks.py" modes "$work/mode-31" "$work/mode-32" "$work/mode-33"
check panel-by-mode $? "see above"
# The stack's counts and the show and hide operations, in every mode.
for mode in 31 32 33; do
    steps="$(grep -o '"observation": "quadCases".*' "$work/mode-$mode")"
    [[ "$steps" == *'"steps": "stack1 1001/1001, stack2 1101/1101, stack5 1101/1101, stack3 1111/1111, stack1 1001/1001, stack0 1111/1111, hide 1110/1110, hide 1110/1110, show 1111/1111, show 1111/1111, toggle 1110/1110, toggle 1111/1111"'* ]]
    check "mode-$mode-quad-operations" $? "$steps"
done

# The share panel (opened by the observer at 60 and 80) closes with escape,
# which does nothing else; a tap while it stands reaches nothing below it
# and does not close it; escape then pauses as before.
printf '65 key down escape\n66 key up escape\n85 touch down 0 160 240\n86 touch up 0 160 240\n' >"$work/share.replay"
printf '100 key down escape\n101 key up escape\n115 key down escape\n116 key up escape\n' >>"$work/share.replay"
run share 320x480 125 VEXIL_PLAY_AIM=0 VEXIL_SHARE_FRAMES="60 80"
python3 - "$work/share" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
share = [(r["frame"], r["open"], r["timeScale"], r["panel"]) for r in rows if r["observation"] == "share"]
panels = [r["frame"] for r in rows if r["observation"] == "panel" and r["open"]]
pushes = [r for r in rows if r["observation"] == "push" and r["frame"] > 1]
want = [(60, True, 0, False), (67, False, 1, False), (80, True, 0, False), (102, False, 1, False)]
problems = []
if share != want:
    problems.append("the share panel opens at 60 and 80 with time stopped and closes with escape at 67 and "
                    "102 (not with the tap at 87) with time running, no pause panel: %s" % share)
if panels != [117]:
    problems.append("only the last escape pauses, at 117: %s" % panels)
if pushes:
    problems.append("the tap reached the tower: %s" % pushes)
print("; ".join(problems))
sys.exit(1 if problems else 0)
PY
check share-screen-closes $? "see above"

finish vexil-interface
