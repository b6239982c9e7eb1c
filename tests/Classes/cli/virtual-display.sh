# Shared by the windowed player tests (sourced before checks.sh): runs the
# calling script again inside a virtual X display of its own, or exits 77
# (skipped) where xvfb-run or xdotool is missing. Each display number starts
# at random, so windowed tests run side by side.
# Usage: . virtual-display.sh "$0" "$@"
if [ -z "${VEXIL_IN_VIRTUAL_DISPLAY:-}" ]; then
    for tool in xvfb-run xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$tool is not installed: $(basename "$1") skipped"
            exit 77
        fi
    done
    VEXIL_IN_VIRTUAL_DISPLAY=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 800x1000x24" bash "$@"
fi

# end_player PID: asks a player to end and waits for it. A player asked to
# end finishes its frame first, and may meet one of its stop frames on the
# way and stand stopped again: it is continued until it has ended (ten
# seconds at most, then killed).
end_player() {
    local i state
    kill "$1" 2>/dev/null || return 0
    for ((i = 0; i < 200; ++i)); do
        kill -CONT "$1" 2>/dev/null
        state=""
        { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null
        [ -n "$state" ] && [ "$state" != Z ] || break
        sleep 0.05
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# Inside the display: the player started in the background (its process ID
# in $player) is ended when the test ends.
player=""
stop_player() {
    [ -z "$player" ] || end_player "$player"
}

# The steps below read the player's output in $view/window ($work/window
# unless the test sets $view) and count checks
# through checks.sh.

# wait_until SECONDS PATTERN: until a line of the player's output matches
# the extended regular expression; false at once when the player has ended.
wait_until() {
    local i
    for ((i = 0; i < $1 * 10; ++i)); do
        grep -Eq "$2" "${view:-$work}/window" && return 0
        kill -0 "$player" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The last frame the player logged.
last_frame() {
    grep -o '"frame": [0-9]*' "${view:-$work}/window" | tail -1 | tr -dc 0-9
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

# The player's window in $window. Counted as one check.
find_player_window() {
    window="$(xdotool search --sync --onlyvisible --pid "$player" 2>/dev/null | head -1)"
    [ -n "$window" ]
    check window-found $? "no window of the player"
}

# Starts the player in the display on a tower data folder, playing with the
# observer's play log (no aim) at 60 frames a second, with the settings
# given; waits for play to reach the pushing state and finds the window.
# Counted as two checks.
start_play_in_window() { # vexil data-folder [NAME=value...]
    env VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 "${@:3}" "$1" --data "$2" --fixed-fps 60 --quit-after 100000 \
        >"$work/window" 2>&1 </dev/null &
    player=$!
    wait_until 120 '"observation": "state", "frame": [0-9]+, "state": 5,'
    check pushing $? "play did not reach the pushing state: $(tail -20 "$work/window")"
    find_player_window
}
