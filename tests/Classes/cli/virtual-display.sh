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

# The output is read on from where the last look stopped, through a
# descriptor kept open, and its lines kept: a look costs no process (a grep
# every tenth of a second would cost more than the player's waits are
# worth on a loaded machine). read_output: the lines written since the last
# look appended to output_lines, the frame the player logged last in
# output_frame.
output_path="" output_fd="" output_rest="" output_frame=""
output_lines=()
read_output() {
    local path="${view:-$work}/window" line more
    if [ "$path" != "$output_path" ]; then
        [ -z "$output_fd" ] || exec {output_fd}<&-
        output_fd=""
        exec {output_fd}<"$path" || return 1
        output_path="$path" output_rest="" output_frame="" output_lines=()
    fi
    # A line the player was still writing at the last look is finished now.
    line="$output_rest"
    while IFS= read -r -u "$output_fd" more; do
        line+="$more"
        output_lines+=("$line")
        [[ $line =~ .*\"frame\":\ ([0-9]*) ]] && output_frame="${BASH_REMATCH[1]}"
        line=""
    done
    output_rest="$line$more"
}
# output_has PATTERN: whether a line of the output read so far, from the
# n-th on (default: the first), matches the extended regular expression.
output_has() {
    local i
    for ((i = ${2:-0}; i < ${#output_lines[@]}; ++i)); do
        [[ ${output_lines[i]} =~ $1 ]] && return 0
    done
    return 1
}

# wait_until SECONDS PATTERN: until a line of the player's output matches
# the extended regular expression; false at once when the player has ended.
wait_until() {
    local i
    read_output
    output_has "$2" && return 0
    for ((i = 0; i < $1 * 10; ++i)); do
        local seen=${#output_lines[@]}
        read_output
        output_has "$2" "$seen" && return 0
        kill -0 "$player" 2>/dev/null || return 1
        read -r -t 0.1 -u "$output_pause_fd" _ || :
    done
    return 1
}
# A pause is a read that times out on a pipe nobody writes.
exec {output_pause_fd}<> <(:)

# frames N: until the player has logged N more frames.
frames() {
    local from i
    read_output
    from="$output_frame"
    for ((i = 0; i < 300; ++i)); do
        read_output
        [ "${output_frame:-0}" -gt $((${from:-0} + $1)) ] && return 0
        read -r -t 0.1 -u "$output_pause_fd" _ || :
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
