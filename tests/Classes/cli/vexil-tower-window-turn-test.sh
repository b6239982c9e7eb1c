#!/usr/bin/env bash
# One turn of a classic game in a window on a virtual X display, played with
# the mouse (the left button is one finger): a headless run of the same
# level (tower-turns.py) gives where the three taps go; in the window each
# tap waits for the state that takes it: a tap on a middle block's end
# selects it, a tap on its end once it is selected pushes it out, a tap on
# the block once it hovers over the tower drops it on top. The block is
# logged on the new top layer. Exit 77 (skipped) without xvfb-run or xdotool.
# Usage: vexil-tower-window-turn-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"

. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
trap 'stop_player; rm -rf "$work"' EXIT

# Where the taps go, from a headless turn.
python3 "$here/tower-turns.py" "$vexil" "$data" "$work" --turns 1 >"$work/summary" 2>&1
check headless-turn $? "$(cat "$work/summary")"
mapfile -t taps < <(awk '$3 == "down" { printf "%d %d\n", $5 + 0.5, $6 + 0.5 }' "$work/replay.txt")
test "${#taps[@]}" -eq 3
check three-taps $? "taps: ${taps[*]:-none}"

start_play_in_window "$vexil" "$data" VEXIL_TOWER_SEED=1
xdotool windowmove --sync "$window" 240 260 2>/dev/null || xdotool windowmove "$window" 240 260

# settle: half a second of frames for the camera to come to rest.
settle() {
    frames 30
}

settle
read -r x y <<<"${taps[0]}"
xdotool mousemove --window "$window" -- "$x" "$y" mousedown 1
sleep 0.2 # the press must last past one frame to count; the release is what selects
xdotool mouseup 1
wait_until 60 '"observation": "push", "frame": [0-9]+, "state": 1, .*"selected": [0-9]'
check selected $? "no block selected: $(grep '"observation": "push"' "$work/window" | tail -3)"

settle
read -r x y <<<"${taps[1]}"
# A short press (within 8 frames at 60 a second) pushes. A loaded machine
# may draw the press and the release in one frame (no touch) or the press
# over more than 8 (a drag that leaves the block in): the block stays
# selected, and the tap is given again.
pushed=1
for attempt in 1 2 3; do
    xdotool mousemove --window "$window" -- "$x" "$y" mousedown 1 sleep 0.08 mouseup 1
    if wait_until 10 '"observation": "push", "frame": [0-9]+, "state": 6, "previous": 5'; then
        pushed=0
        break
    fi
    settle
done
check pushed "$pushed" "the tap on the block's end did not push: $(grep '"observation": "push"' "$work/window" | tail -3)"
wait_until 60 '"observation": "placer", "frame": [0-9]+, "state": 0, "previous": 3'
check placing $? "the block did not reach the placer: $(grep '"observation": "state"' "$work/window" | tail -4)"

settle
read -r x y <<<"${taps[2]}"
xdotool mousemove --window "$window" -- "$x" "$y" mousedown 1
wait_until 30 '"observation": "placer", "frame": [0-9]+, "state": 1,'
dropped=$?
xdotool mouseup 1
check dropped "$dropped" "the tap on the hovering block did not take: $(grep '"observation": "placer"' "$work/window" | tail -3)"
wait_until 60 '"observation": "turn", .*"layer": 18,'
check on-top $? "the block was not logged on top: $(grep -E '"(turn|state)"' "$work/window" | tail -4)"
wait_until 30 '"observation": "state", "frame": [0-9]+, "state": 5, "previous": 7'
check next-turn $? "play did not go on to the next turn: $(grep '"observation": "state"' "$work/window" | tail -3)"
! grep -q 'Exception' "$work/window"
check no-exception $? "$(grep -A3 Exception "$work/window" | head -8)"

finish vexil-tower-window-turn
