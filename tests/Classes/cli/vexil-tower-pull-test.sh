#!/usr/bin/env bash
# The tower under a finger, played as a player plays it: the game's level
# (its copy with the pose probe) in the headless player, driven only by
# replayed touches aimed where the camera shows the blocks (tools/pull-sweep.py).
#   - loose blocks (friction class 0) come out when their end is
#     long-pressed and the finger drags out along the block, slowly and
#     fast, and the tower stands; two runs of one pull end in one pose hash;
#   - gripping blocks (class 3) do not come out by the drag unless the tower
#     moves with them, and the tower stands;
#   - three taps on the end of a gripping block push it out in at most half
#     of the cases, while one loose block after another still goes;
#   - a drag whose finger leaves the view and lifts there, and one joined by a second finger,
#     let the block go: no handle holds it, its gravity and drag are back; a
#     tap on a block that the game has already taken out changes nothing.
# Usage: vexil-tower-pull-test.sh VEXIL DATA_FOLDER (the level with the pose probe)
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"
sweep="$here/../../../tools/pull-sweep.py"
# The sweeps share their seeds' view runs and the runs that frame a block:
# each is made once, in a cache of the test's own.
cache=(--cache "$work/runs")

python3 "$sweep" "$vexil" "$data" "${cache[@]}" --seeds 1-1 --classes 0 --speeds 0.3,1.5 --blocks 3 --repeat --list \
    --require 'out:0>=90' --require 'stood>=95' >"$work/loose" 2>&1
check loose-blocks-come-out $? "$(cat "$work/loose")"

python3 "$sweep" "$vexil" "$data" "${cache[@]}" --seeds 2-2 --classes 3 --speeds 0.9 --blocks 3 --list \
    --require 'resist:3>=80' --require 'stood>=95' >"$work/gripping" 2>&1
check gripping-blocks-resist $? "$(cat "$work/gripping")"

python3 "$sweep" "$vexil" "$data" "${cache[@]}" --seeds 1-2 --classes 3 --blocks 3 --mode tap --list \
    --require 'out:3<=50' >"$work/tapped" 2>&1
check gripping-blocks-hold-against-taps $? "$(cat "$work/tapped")"

python3 "$sweep" "$vexil" "$data" "${cache[@]}" --seeds 1-1 --classes 0 --blocks 2 --mode tap --list \
    --require 'out:0>=90' >"$work/tapped-loose" 2>&1
check loose-blocks-go-by-taps $? "$(cat "$work/tapped-loose")"

python3 "$sweep" "$vexil" "$data" "${cache[@]}" --seeds 1-1 --classes 0 --blocks 1 --mode bad --list \
    --require 'stood>=95' >"$work/bad" 2>&1
check bad-input-ends-the-drag $? "$(cat "$work/bad")"

cat "$work/loose" "$work/gripping" "$work/tapped" "$work/tapped-loose" "$work/bad"
finish vexil-tower-pull
