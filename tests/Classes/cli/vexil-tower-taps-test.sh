#!/usr/bin/env bash
# The tower under a newcomer's finger, reached the way a player reaches it:
# the shipped game from its main menu (with the pose probe beside the
# tower), driven only by replayed touches aimed where the camera shows the
# blocks (tools/pull-sweep.py --front-end).
#   - no tap is lost: a second tap on the selected block's end while the
#     camera still frames it, a click of 0.05 s, a tap on the block's other
#     end (it pushes from there), and a drag from the sky onto the block
#     (the view turns, nothing is held, the block keeps its gravity and
#     drag), in the first game with its tutorial;
#   - the first tap of a new turn, resting while the camera turns back to
#     the tower, selects the block that was under the finger as it went
#     down (tower-turn-tap.py);
#   - a gripping block pulled by its end stays and creaks (tower-grip-cue.py);
#   - the first game's tutorial shows the tower's sunlit side, and its card
#     stands clear above the block it points at (tower-tutorial-view.py);
#   - bad input ends a drag cleanly: the finger leaving the view, a second
#     finger, a tap on a block already taken out;
#   - loose blocks come out by the drag in the first game, its tutorial
#     on, when the finger lands on the end while the camera still turns
#     onto the block, slowly and fast; and in a game of a profile that has
#     finished the tutorial; the tower stands; two runs of one pull end in
#     one pose hash.
# Usage: vexil-tower-taps-test.sh VEXIL DATA_FOLDER (the shipped game with the pose probe)
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"
sweep="$here/../../../tools/pull-sweep.py"
cache=(--cache "$work/runs")

python3 "$sweep" "$vexil" "$data" --front-end "${cache[@]}" --seeds 1-1 --classes 0 --blocks 1 --mode taps --list \
    >"$work/taps" 2>&1
check no-tap-lost $? "$(cat "$work/taps")"

python3 "$here/tower-turn-tap.py" "$vexil" "$data" >"$work/turn" 2>&1
check first-tap-of-a-turn $? "$(cat "$work/turn")"

python3 "$here/tower-grip-cue.py" "$vexil" "$data" 2 >"$work/creak" 2>&1
check gripping-block-creaks $? "$(cat "$work/creak")"

python3 "$here/tower-tutorial-view.py" "$vexil" "$data" >"$work/tutorial-view" 2>&1
check tutorial-lit-side-card-clear $? "$(cat "$work/tutorial-view")"

python3 "$sweep" "$vexil" "$data" --front-end "${cache[@]}" --seeds 1-1 --classes 0 --blocks 1 --mode bad --list \
    >"$work/bad" 2>&1
check bad-input-ends-drags-cleanly $? "$(cat "$work/bad")"

python3 "$sweep" "$vexil" "$data" --front-end "${cache[@]}" --seeds 1-1 --classes 0 --speeds 0.3,1.5 --blocks 2 \
    --framing 20 --repeat --list --require 'out:0>=90' --require 'stood>=95' >"$work/first-game" 2>&1
check first-game-loose-blocks-come-out $? "$(cat "$work/first-game")"

# A profile that has finished the tutorial: the tutorial's turn played by
# taps (320 x 480), the profile saved at the quit.
{
    tap_in_lines
    printf '459 touch down 0 161 268\n460 touch up 0 161 268\n499 touch down 0 160 265\n500 touch up 0 160 265\n'
    printf '579 touch down 0 160 60\n580 touch up 0 160 60\n719 touch down 0 161 268\n720 touch up 0 161 268\n'
} >"$work/tutorial.replay"
XDG_DATA_HOME="$work/tutorial" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
    --resolution 320x480 --quit-after 780 --input-replay "$work/tutorial.replay" >"$work/tutorial.out" 2>&1 </dev/null
profile="$work/tutorial/vexil/Documents/Local/Profile.dat"
flags=$(tail -c 4 "$profile" 2>/dev/null | od -An -tu4 | tr -d ' \n')
case "$flags" in '' | *[!0-9]*) flags=0 ;; esac
test $((flags & 128)) -eq 128
check tutorial-done-profile $? "no profile with the tutorial done: flags ${flags:-none}: $(tail -5 "$work/tutorial.out")"

python3 "$sweep" "$vexil" "$data" --front-end --profile "$profile" "${cache[@]}" --seeds 2-2 --classes 0 \
    --speeds 0.9 --blocks 2 --list --require 'out:0>=90' --require 'stood>=95' >"$work/later-game" 2>&1
check later-game-loose-blocks-come-out $? "$(cat "$work/later-game")"

cat "$work/taps" "$work/turn" "$work/creak" "$work/tutorial-view" "$work/bad" "$work/first-game" "$work/later-game"
finish vexil-tower-taps
