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

start_play_in_window "$vexil" "$data" VEXIL_TUTORIAL_DONE=1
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
