#!/usr/bin/env bash
# What a player must be able to see, through the shipped game (headless,
# 320 x 480, replayed touches, a fresh profile each run):
# - the target game opens with its rules card under the score panel (what
#   each colour scores, streaks, combos), which goes once the first block
#   is touched;
# - a target game played to a record ends on a results panel that holds its
#   caption, picture, score and coins, nothing of it past the screen's edge;
# - empty text fields are drawn (a box and a placeholder) on Settings >
#   Names and on the online account screen;
# - buttons answer what they did: Settings > Online's "Log in" with no
#   social-network host says it could not log in, Settings > Names' "Log
#   out" asks first, the leaderboard's game button names the board it
#   switched to.
# Usage: vexil-plain-sight-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

# Only the frames written as pictures are drawn (the checks read nothing
# else of the screen).
run() { # name frames replay [player options...]: a fresh profile of its own
    run_shipped "$1" "$work/$1" "$2" "$3" --draw-screenshots-only "${@:4}"
}

# Pixels of a kind in a rectangle of a frame (x0,y0,x1,y1, y down):
# parchment (the panels' light inset), ink (dark text), faded (text drawn
# half through), white, or edge (a field's box line).
count() { # frame kind x0,y0,x1,y1
    python3 - "$here/../../support" "$1" "$2" "$3" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pictures import Picture
rows = Picture(sys.argv[2]).rgb_rows()
kind = sys.argv[3]
x0, y0, x1, y1 = map(int, sys.argv[4].split(","))
tests = {
    "parchment": lambda r, g, b: r > 225 and g > 195 and r - b > 15,
    "ink": lambda r, g, b: r + g + b < 300,
    "faded": lambda r, g, b: r + g + b < 620,
    "white": lambda r, g, b: min(r, g, b) > 235,
    "edge": lambda r, g, b: abs(r - 122) < 30 and abs(g - 79) < 30 and abs(b - 41) < 30,
}
test = tests[kind]
print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*rows[y][x][:3])))
PY
}

at_least() { # name count minimum what
    [ -n "$2" ] && [ "$2" -ge "$3" ]
    check "$1" $? "$2 pixels, at least $3 expected: $4"
}
at_most() { # name count maximum what
    [ -n "$2" ] && [ "$2" -le "$3" ]
    check "$1" $? "$2 pixels, at most $3 expected: $4"
}

# Into the target game (the welcome's OK, the target button, the setup
# screen's play, the item shop's play, the splash's touch); no block
# touched yet at frame 400.
{ tap 100 160 272; tap 120 119 270; tap 200 266 447; tap 300 266 447; tap 335 4 240; } >"$work/start.replay"
run card 400 "$work/start.replay" --screenshot "$work/card.png"
# The card's inset under the score panel (the points row and the lines).
at_least card-shown "$(count "$work/card.png" parchment 60,100,260,170)" 8000 "the rules card's inset"
at_least card-written "$(count "$work/card.png" ink 60,100,260,170)" 150 "the rules card's text"

# A target game to a record: three pushed targets, a streak, the clock run
# out (the record test's aimed touches); the card gone after the first
# touch, the results panel at the end.
cat "$work/start.replay" - >"$work/record.replay" <<'EOF'
375 touch down 1 227.78 323.72
376 touch up 1 227.78 323.72
403 touch down 2 208.55 259.64
405 touch up 2 208.55 259.64
480 touch down 3 159.34 56.59
481 touch up 3 159.34 56.59
541 touch down 4 230.72 341.86
542 touch up 4 230.72 341.86
570 touch down 5 208.06 259.63
572 touch up 5 208.06 259.63
645 touch down 6 157.62 56.90
646 touch up 6 157.62 56.90
700 touch down 7 206.40 268.95
701 touch up 7 206.40 268.95
714 touch down 8 206.73 259.41
716 touch up 8 206.73 259.41
782 touch down 9 163.33 58.90
783 touch up 9 163.33 58.90
EOF
run results 8299 "$work/record.replay" --screenshot-at "420:$work/played.png" --screenshot "$work/results.png"
at_most card-gone "$(count "$work/played.png" parchment 60,100,260,170)" 800 "the rules card after a touch"
# The panel's inset stands behind the caption, picture and score.
at_least results-panel-holds-text "$(count "$work/results.png" parchment 60,160,260,250)" 12000 "the panel's inset"
at_least results-text-on-panel "$(count "$work/results.png" ink 60,160,260,250)" 200 "the caption and score"
# Nothing of the texts (light letters) at the screen's right edge.
at_most results-within-screen "$(count "$work/results.png" white 292,150,320,300)" 0 "text at the right edge"

# Settings > Names (the welcome's OK, Settings, Your name) and the online
# account screen (the welcome's OK, Online, No to the social network's
# name): each empty field's box line.
{ tap 100 160 272; tap 120 155 448; tap 200 160 227; } >"$work/names.replay"
run names 300 "$work/names.replay" --screenshot "$work/names.png"
{ tap 100 160 272; tap 130 140 172; tap 300 80 272; } >"$work/account.replay"
run account 400 "$work/account.replay" --screenshot "$work/account.png"
for field in names:name:40,172,220,177 names:address:40,222,220,227 \
             account:name:70,190,245,195 account:address:70,258,245,263; do
    IFS=: read -r shot name rect <<<"$field"
    at_least "$shot-$name-field-drawn" "$(count "$work/$shot.png" edge "$rect")" 120 "the empty field's box line"
done
# The placeholder says where to type (faded ink inside the box).
at_least names-placeholder "$(count "$work/names.png" faded 40,178,220,204)" 40 "the placeholder's letters"

# Each button pressed at frame 300 (the leaderboard's at 210); the frame
# before it and one after differ where the answer shows: a message box
# over the middle of the screen, the board's heading.
{ tap 100 160 272; tap 120 155 448; tap 200 160 182; tap 300 248 311; } >"$work/login.replay"
{ tap 100 160 272; tap 120 155 448; tap 200 160 227; tap 300 110 310; } >"$work/logout.replay"
{ tap 100 160 272; tap 120 90 388; tap 210 260 35; } >"$work/board.replay"
for case in login:290:400:40,170,240,100:12 logout:290:400:40,170,240,100:12 board:200:300:16,210,150,30:4; do
    IFS=: read -r name before after rect least <<<"$case"
    run "$name" "$after" "$work/$name.replay" --screenshot-at "$before:$work/$name-before.png" \
        --screenshot "$work/$name-after.png"
    "$frame_check" differ "$work/$name-before.png" "$work/$name-after.png" "$rect>$least" >"$work/$name.differ" 2>&1
    check "$name-answers" $? "$(cat "$work/$name.differ")"
done

finish vexil-plain-sight
