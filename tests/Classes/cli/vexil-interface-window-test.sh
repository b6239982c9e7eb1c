#!/usr/bin/env bash
# The escape key pressed on the player's window, on a virtual X display,
# opens the pause panel of a classic game once play runs: the game state is
# kept and time stops. A key of another code before it opens nothing. Exit
# 77 (skipped) without xvfb-run or xdotool.
# Usage: vexil-interface-window-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"

. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
trap 'stop_player; rm -rf "$work"' EXIT

# wait_until SECONDS PATTERN: until a line of the player's output matches
# the extended regular expression.
wait_until() {
    local i
    for ((i = 0; i < $1 * 10; ++i)); do
        grep -Eq "$2" "$work/window" && return 0
        kill -0 "$player" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
last_frame() {
    grep -o '"frame": [0-9]*' "$work/window" | tail -1 | tr -dc 0-9
}
# frames N: until the player has logged N more frames.
frames() {
    local from i
    from="$(last_frame)"
    for ((i = 0; i < 300; ++i)); do
        [ "$(last_frame)" -gt $((${from:-0} + $1)) ] && return 0
        sleep 0.1
    done
    return 1
}

VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_TUTORIAL_DONE=1 "$vexil" --data "$data" --fixed-fps 60 \
    --quit-after 100000 >"$work/window" 2>&1 </dev/null &
player=$!
wait_until 120 '"observation": "state", "frame": [0-9]+, "state": 5,'
check pushing $? "play did not reach the pushing state: $(tail -20 "$work/window")"
window="$(xdotool search --sync --onlyvisible --pid "$player" 2>/dev/null | head -1)"
[ -n "$window" ]
check window-found $? "no window of the player"
# Keys go to the focused window (there is no window manager to give it the focus).
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

xdotool key space
frames 30
! grep -q '"observation": "panel"' "$work/window"
check other-key $? "a key of another code opened the panel: $(grep '"observation": "panel"' "$work/window")"

xdotool key Escape
wait_until 60 '"observation": "panel", "frame": [0-9]+, "open": true, "state": 5, "timeScale": 0,'
check escape-opens $? "escape did not pause: $(grep -E '"(panel|state)"' "$work/window" | tail -4)"
! grep -q 'Exception' "$work/window"
check no-exception $? "$(grep -A3 Exception "$work/window" | head -8)"

finish vexil-interface-window
