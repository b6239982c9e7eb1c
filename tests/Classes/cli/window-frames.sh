# Shared by the windowed tests that work the shipped game by the mouse
# (sourced after virtual-display.sh and checks.sh): the player takes a
# picture of every 30th frame, and the steps wait for the pictures they
# need, never for a time on the clock. The player's output is in
# $view/window and its pictures are $view/FRAME.png; $view is $work unless
# a test with two players sets it to the folder of the one it works.

view="$work"
. "$(dirname "${BASH_SOURCE[0]}")/../../support/own-process-group.sh"

# The waits below look often and cheaply: a pause is a read that times out
# on a pipe nobody writes (no process started for it), and the player's
# output is read on from where the last look stopped, through a descriptor
# kept open for each view, so that a look costs no process either.
exec {pause_fd}<> <(:)
pause() { read -r -t "$1" -u "$pause_fd" _ || :; }
declare -A output_fd=() output_rest=() newest_written=()
# look: reads what the player of $view has written since the last look;
# the frame of its newest picture in ${newest_written[$view]}.
look() {
    local fd="${output_fd[$view]:-}" line more
    if [ -z "$fd" ]; then
        exec {fd}<"$view/window" || return 1
        output_fd[$view]=$fd
    fi
    # A line the player was still writing at the last look is finished now.
    line="${output_rest[$view]:-}"
    while IFS= read -r -u "$fd" more; do
        line+="$more"
        case "$line" in
        "Screenshot of frame "*" written"*)
            line="${line#Screenshot of frame }"
            newest_written[$view]="${line%% *}"
            ;;
        esac
        line=""
    done
    output_rest[$view]="$line$more"
}
# written FRAME: whether the picture of that frame has been written.
written() {
    look
    [ "${newest_written[$view]:-0}" -ge "$1" ]
}

# With lockstep set (before the player starts), the player also stops
# itself (SIGSTOP) at every picture, and the steps below continue it up to
# the picture they wait for; it draws only its pictures. A click then
# always lands while the player stands at a picture's frame and is taken on
# the frame after it, whatever the machine's load: the clicks meet the game
# on the same frames on every run, so its random numbers, its physics and
# its camera play out the same, as a replay does headless. The player of a
# view stands at its newest picture unless ${moving[$view]}; the waits
# below start no process of their own (a process start is dear on a loaded
# machine, and a step waits through hundreds of pictures).
lockstep=""
declare -A moving=()

# step_player SECONDS: in lockstep, the player continued to its next
# picture; false when it ended or did not stop there in time.
step_player() {
    local deadline=$((SECONDS + $1)) state=""
    if [ -z "${moving[$view]:-}" ]; then
        kill -CONT "$player" 2>/dev/null || return 1
        moving[$view]=1
    fi
    while :; do
        state=""
        { read -r _ _ state _ <"/proc/$player/stat"; } 2>/dev/null
        [ -n "$state" ] && [ "$state" != Z ] || return 1
        [ "$state" = T ] && break
        [ "$SECONDS" -lt "$deadline" ] || return 1
        pause 0.01
    done
    moving[$view]=""
    # The player wrote its picture's line before it stopped.
    look
}

# until_shot FRAME SECONDS: until the picture of FRAME is written (the
# player continued up to it in lockstep); false when the player ended or
# the time ran out.
until_shot() {
    local deadline=$((SECONDS + $2))
    until written "$1"; do
        if [ -n "$lockstep" ]; then
            step_player $((deadline - SECONDS)) || return 1
            continue
        fi
        kill -0 "$player" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        pause 0.1
    done
}

# start_window_player DATA LAST [player options...]: the shipped game in a
# window at 320 x 480, 60 frames a second of game time, seed 1, a picture of
# every 30th frame up to frame LAST; its process in $player. The array
# player_env, when set, adds to the player's environment (its own folders).
start_window_player() {
    local shots=() f
    for ((f = 30; f <= $2; f += 30)); do
        shots+=(--screenshot-at "$f:$view/$f.png")
        [ -z "$lockstep" ] || shots+=(--stop-at "$f")
    done
    # In lockstep only the pictures are drawn, and the frames between them
    # run back to back.
    [ -z "$lockstep" ] || shots+=(--draw-screenshots-only --unpaced)
    : >"$view/window"
    local old_fd="${output_fd[$view]:-}"
    if [ -n "$old_fd" ]; then
        exec {old_fd}<&-
        unset "output_fd[$view]" "output_rest[$view]" "newest_written[$view]"
    fi
    moving[$view]=1
    # The player stands stopped at its pictures: a process group of its own
    # keeps it from being hung up (own-process-group.sh), and the X server
    # beside it from resetting.
    start_in_own_group player env ${player_env[@]+"${player_env[@]}"} "$vexil" --data "$1" --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after 100000 "${shots[@]}" "${@:3}" >"$view/window" 2>&1 </dev/null
}

# start_window_tour DATA LAST [player options...]: start_window_player, then
# until its first picture and the player's window in $window. Counted as
# two checks.
start_window_tour() {
    start_window_player "$@"
    until_shot 30 120
    check started $? "$(tail -20 "$view/window")"
    find_player_window
}

# at FRAME [SECONDS]: until the picture of that frame (a multiple of 30) is
# written, within SECONDS (90 by default). Counted as one check.
at() {
    if until_shot "$1" "${2:-90}"; then
        check "frame-$1" 0 ""
    else
        check "frame-$1" 1 "the player did not reach frame $1: $(tail -5 "$view/window")"
    fi
}

# await_shot FROM SECONDS TEST [ARGS...]: the first picture from frame FROM on
# (a multiple of 30) for which TEST PICTURE [ARGS...] passes, within
# SECONDS of the game's time (SECONDS x 60 frames: a bound the machine's
# load does not move; each picture is given two minutes on the clock, for a
# player that hangs); its frame in $shown. Screens arrive after animations
# and answers from outside (a connection refused, a page not found), so the
# steps wait for what they expect to see, not for a number of frames.
await_shot() {
    local f="$1" last=$(($1 + $2 * 60)) test="$3"
    shift 3
    shown=""
    for ((; f <= last; f += 30)); do
        until_shot "$f" 120 || return 1
        if "$test" "$view/$f.png" "$@" >"$work/last-test" 2>&1; then
            shown="$f"
            return 0
        fi
    done
    return 1
}

# expect_shot NAME SECONDS TEST [ARGS...]: await_shot from the picture after
# the newest written (what the step just done must bring), counted as the
# check NAME.
expect_shot() {
    local name="$1"
    shift
    await_next "$@"
    check_said "$name" $? "no picture passed $2 within $1 s: " "$work/last-test"
}

# await_next SECONDS TEST [ARGS...]: await_shot from the picture after the
# newest written.
await_next() {
    newest_frame
    await_shot $((newest + 30)) "$@"
}

# newest_frame: the frame of the newest picture written (0 before the
# first) in $newest, read by the shell itself (a command substitution costs
# a process, dear on a loaded machine, and the steps ask for it at every
# click). In lockstep the player stands at the one the last step read;
# otherwise the player's output is read on through the kept descriptor
# first.
newest_frame() {
    [ -n "$lockstep" ] || look
    newest="${newest_written[$view]:-0}"
}

# Tests of a picture: pixels of a colour; a screen over the main menu (it
# differs from the menu's picture, $work/menu.png, in the menu's buttons);
# the main menu (the same as its picture in its title and upper buttons).
has_pixels() { "$frame_check" pixels "$1" 24 "${@:2}"; }
over_menu() { "$frame_check" differ "$work/menu.png" "$1" "60,140,240,200>20"; }
is_menu() { "$frame_check" differ "$work/menu.png" "$1" "80,15,165,110<8" "60,140,240,200<8"; }

# mouse COMMAND...: an xdotool command chain (words without spaces of their
# own) on the display of $DISPLAY, done by one xdotool a display that reads
# its commands from a pipe: an xdotool started for every click costs two
# process starts, dear on a loaded machine, and a tour clicks a hundred
# times. Each command is followed by a query of the pointer, whose answer
# comes once the X server has taken the command (it serves a client's
# requests in order), as a one-off xdotool's exit does. False when the
# command failed (that xdotool then ends: the next command starts another).
declare -A mouse_in=() mouse_out=() mouse_pid=()
mouse() {
    local key="${DISPLAY:-}" line fd pipes
    if [ -z "${mouse_pid[$key]:-}" ]; then
        pipes="$work/mouse-${#mouse_pid[@]}-$RANDOM"
        mkfifo "$pipes.in" "$pipes.out" || return 1
        stdbuf -oL xdotool - <"$pipes.in" >"$pipes.out" &
        mouse_pid[$key]=$!
        exec {fd}>"$pipes.in"
        mouse_in[$key]=$fd
        exec {fd}<"$pipes.out"
        mouse_out[$key]=$fd
    fi
    printf '%s\ngetmouselocation\n' "$*" >&"${mouse_in[$key]}"
    while IFS= read -r -t 60 -u "${mouse_out[$key]}" line; do
        [[ $line == x:* ]] && return 0
    done
    # It ended (or hangs): its pipes closed, it is waited for.
    fd="${mouse_in[$key]}"
    exec {fd}>&-
    fd="${mouse_out[$key]}"
    exec {fd}<&-
    kill "${mouse_pid[$key]}" 2>/dev/null
    wait "${mouse_pid[$key]}" 2>/dev/null
    unset "mouse_pid[$key]" "mouse_in[$key]" "mouse_out[$key]"
    return 1
}

# click X Y: the mouse's left button pressed and released there, as a tap.
click() {
    mouse mousemove --window "$window" -- "$1" "$2" click 1
}

# hold_and_move X0 Y0 X1 Y1 [SECONDS]: the button pressed at one point and
# moved to the other in six steps, a finger's drag; in lockstep the player
# is continued to its next picture (within SECONDS, 60 by default) before
# each move and before the button is let go, so that each step lands on a
# frame of its own.
hold_and_move() {
    local step
    mouse mousemove --window "$window" -- "$1" "$2" mousedown 1
    for step in 1 2 3 4 5 6; do
        step_player "${5:-60}"
        mouse mousemove --window "$window" -- $(($1 + ($3 - $1) * step / 6)) $(($2 + ($4 - $2) * step / 6))
    done
    step_player "${5:-60}"
    mouse mouseup 1
}

# after FRAMES: until the picture at least FRAMES frames after the one that
# follows the newest written; its frame in $frame. Called after a click, it
# waits at least FRAMES frames from the frame the click landed on, however
# far the player has run past its newest picture (on a loaded machine the
# picture is written late, and a click lands late).
after() {
    newest_frame
    frame=$(((newest + 30 + $1 + 29) / 30 * 30))
    at "$frame"
}

# taps X,Y:FRAMES...: taps, each followed by a wait for the picture FRAMES
# frames later (the camera framing a selected block, a push or a drop run
# their course before the next tap).
taps() {
    local tap place
    for tap in "$@"; do
        place="${tap%:*}"
        click "${place%,*}" "${place#*,}"
        after "${tap#*:}"
    done
}

# click_until X Y SECONDS TEST [ARGS...]: clicks at X Y until a picture after
# the click passes TEST (each try waits up to SECONDS of game time, six
# tries); for screens that a touch moves on once they are ready for it (the
# loading splash, a player's name before the turn). The picture's frame in
# $shown.
click_until() {
    local x="$1" y="$2" seconds="$3" try
    shift 3
    for try in 1 2 3 4 5 6; do
        click "$x" "$y"
        await_next "$seconds" "$@" && return 0
    done
    return 1
}
