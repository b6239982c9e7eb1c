#!/usr/bin/env bash
# The heads-up display's draws in a local game of two (the observer's copy
# of the game level, played as a player plays it): its quads are one mesh,
# and its two texts (the player's name and the clock) share one material,
# so the HUD camera adds two draws a frame: the device's draw calls with the
# HUD camera on, less those of the same run with it off.
# Usage: vexil-hud-draws-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

play() { # HUD_CAMERA: a run, its output in $work/HUD_CAMERA
    env VEXIL_OBSERVE=play VEXIL_TUTORIAL_DONE=1 VEXIL_GAME_TYPE=32 VEXIL_LOCAL_GAME=Ann,Bob VEXIL_HUD_CAMERA="$1" \
        "$vexil" --data "$data" --headless --resolution 320x480 --fixed-fps 60 --quit-after 100 >"$work/$1" 2>&1 </dev/null
    check "run-$1" $? "$(tail -20 "$work/$1")"
}
# The median draw calls a frame of a run.
draws() { sed -nE 's/^Draw calls over [0-9]+ frames after the first: median ([0-9]+),.*/\1/p' "$work/$1"; }

play on
play off
on=$(draws on)
off=$(draws off)
[ -n "$on" ] && [ -n "$off" ]
check draw-lines $? "no draw-call line: $(tail -n 3 "$work/on"; tail -n 3 "$work/off")"
[ -n "$on" ] && [ -n "$off" ] && [ $((on - off)) -eq 2 ]
check hud-two-draws $? "the HUD camera adds $((${on:-0} - ${off:-0})) draws a frame ($on with it, $off without), not 2"

finish vexil-hud-draws
