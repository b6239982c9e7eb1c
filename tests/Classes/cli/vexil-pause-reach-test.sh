#!/usr/bin/env bash
# The pause panel is always within reach, through the shipped game
# (headless, 320 x 480, replayed touches and keys, a fresh profile for each game,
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

# The cases of a game, one after the other in one run: the panel opened
# 100 frames after the last one was resumed (the tutorial still stands),
# pictured 60 frames after it opened and 160 frames after (resumed).
# game:start:frame of the first pause:y of the resume button (a two-player
# game's panel stands lower):cases, each name/pause-by/resume-by
games=(
    tower:tower_start:500:128:tower-button/pause_tap/resume_tap,tower-escape/escape/resume_tap,tower-escape-back/escape/resume_escape
    target:target_start:600:128:target-button/pause_tap/resume_tap,target-escape/escape/resume_tap,target-escape-back/pause_tap/resume_escape
    duel:duel_start:420:148:two-players/pause_tap/resume_tap
)
for game in "${games[@]}"; do
    IFS=: read -r run_name start at resume cases <<<"$game"
    IFS=, read -r -a cases <<<"$cases"
    shots=()
    frame=$at
    { $start
      for case in "${cases[@]}"; do
          IFS=/ read -r name pause resume_by <<<"$case"
          $pause "$frame"
          $resume_by $((frame + 100)) "$resume"
          shots+=(--screenshot-at "$((frame + 60)):$work/$name-paused.png"
                  --screenshot-at "$((frame + 160)):$work/$name-resumed.png")
          frame=$((frame + 200))
      done; } >"$work/$run_name.replay"
    run "$run_name" $((frame - 40)) "$work/$run_name.replay" "${shots[@]}"
    for case in "${cases[@]}"; do
        name="${case%%/*}"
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
done

finish vexil-pause-reach
