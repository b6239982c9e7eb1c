#!/usr/bin/env bash
# The pause panel is always within reach, through the shipped game
# (headless, 320 x 480, replayed touches and keys, a fresh profile each run,
# so the first game's tutorial runs): in the tower game and in the target
# game, the pause button and Escape each open the panel while the tutorial
# stands, and the button in a two-player game (no tutorial); the panel shows its buttons and no block-stack icon beside them
# (it looked like a button and did nothing); its resume button gives the
# game back, and so does Escape over it.
# Usage: vexil-pause-reach-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # name frames replay [player options...]: a fresh profile of its own
    run_shipped "$1" "$work/$1" "$2" "$3" --draw-screenshots-only "${@:4}"
}

escape() { printf '%d key down escape\n%d key up escape\n' "$1" $(($1 + 1)); }
pause_tap() { tap "$1" 300 20; }

# How each game is reached on a fresh profile, and the frame by which its
# tutorial stands over play: the tower game's button (50), its setup
# screen's play (130), the splash's touch (300); the target game's button
# (50), its setup screen's play (130), the shop's play (230), the splash's
# touch (420).
# A two-player game: the welcome notice's OK (100), Two players (130),
# play (210), the splash's touch (300), the first name tapped away (360).
duel_start() { tap 100 160 272; tap 130 228 325; tap 210 266 447; tap 300 4 240; tap 360 160 240; }
tower_start() { tap 50 200 220; tap 130 266 447; tap 300 160 240; }
target_start() { tap 50 131 279; tap 130 266 447; tap 230 266 447; tap 420 160 240; }

# The resume button's tap, or Escape (the phone's back key), which gives
# the game back as the button does.
resume_tap() { tap "$1" 160 "$2"; }
resume_escape() { escape "$1"; }

# name:start:pause-by:frame of the pause:y of the resume button (a
# two-player game's panel stands lower):resume-by
for case in tower-button:tower_start:pause_tap:500:128:resume_tap tower-escape:tower_start:escape:500:128:resume_tap \
    tower-escape-back:tower_start:escape:500:128:resume_escape \
    target-button:target_start:pause_tap:600:128:resume_tap target-escape:target_start:escape:600:128:resume_tap \
    target-escape-back:target_start:pause_tap:600:128:resume_escape \
    two-players:duel_start:pause_tap:420:148:resume_tap; do
    IFS=: read -r name start pause at resume resume_by <<<"$case"
    { $start; $pause "$at"; $resume_by $((at + 100)) "$resume"; } >"$work/$name.replay"
    run "$name" $((at + 160)) "$work/$name.replay" --screenshot-at "$((at + 60)):$work/$name-paused.png" \
        --screenshot "$work/$name-resumed.png"
    # The resume button (green, top of the panel) over the play field.
    "$frame_check" pixels "$work/$name-paused.png" 24 "140,$resume=94,167,74" >"$work/$name-panel" 2>&1
    check "$name-pauses" $? "$(cat "$work/$name-panel")"
    # Left of the buttons only the sky: no block-stack icon.
    "$frame_check" region "$work/$name-paused.png" 24 12,165,24,45=140,189,237 >"$work/$name-icon" 2>&1
    check "$name-no-stack-icon" $? "$(cat "$work/$name-icon")"
    "$frame_check" differ "$work/$name-paused.png" "$work/$name-resumed.png" "120,$((resume - 18)),80,36>20" \
        >"$work/$name-resume" 2>&1
    check "$name-resumes" $? "$(cat "$work/$name-resume")"
done

finish vexil-pause-reach
