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

# Inside the display: the player started in the background (its process ID
# in $player) is stopped when the test ends.
player=""
stop_player() {
    [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null
}
