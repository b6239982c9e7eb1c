#!/usr/bin/env bash
# The headless player driven by an input replay: a tap and a drag read back
# by a script through Input.GetTouch with their phases, positions (pixels
# from the bottom left) and movement, through the emulated mouse and as GUI
# mouse events in its OnGUI (pixels from the top left); text
# typed into the keyboard the script opened, read while open and after
# Return; keys and accelerometer readings; a web page that a script opens
# without a desktop takes the taps until Escape closes it; a replay file
# that cannot be used stops start-up with a line naming the file and the
# line, status 1.
# Usage: vexil-input-replay-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

run() { # replay-file frames
    XDG_DATA_HOME="$work/xdg" "$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after "$2" \
        --input-replay "$1" >"$work/out" 2>"$work/err" </dev/null
}
expect_line() { # name line
    grep -qFx "$2" "$work/out"
    check "$1" $? "no line '$2' in: $(grep -E '^frame ' "$work/out")"
}

cat >"$work/tap.txt" <<'REPLAY'
# a tap, then a drag of another finger (view points, origin top left)
3 touch down 0 100 200
4 touch up 0 100 200

6 touch down 7 10 20
7 touch move 7 15 20
8 touch up 7 15 30

# the keyboard the script opened at the start, keys, the tilt
11 text Vex
12 text il
13 keyboard return
14 text lost
15 key down space
16 key up space
17 accelerometer 0.5 -0.25 0
REPLAY
run "$work/tap.txt" 20
status=$?
check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"
expect_line tap-began "frame 3 touch 0 Began at 100 280 moved 0 0"
expect_line tap-ended "frame 4 touch 0 Ended at 100 280 moved 0 0"
expect_line drag-began "frame 6 touch 0 Began at 10 460 moved 0 0"
expect_line drag-moved "frame 7 touch 0 Moved at 15 460 moved 5 0"
expect_line drag-ended "frame 8 touch 0 Ended at 15 450 moved 0 -10"
[ "$(grep -c '^frame [0-9]* touch' "$work/out")" -eq 5 ]
check touches-only-in-their-frames $? "$(grep -E '^frame ' "$work/out")"
expect_line mouse-follows-the-tap "frame 3 mouse down at 100 280"
# The GUI handler sees the tap as a mouse down and up at the tapped pixel,
# counted from the top.
expect_line gui-mouse-down "frame 3 gui MouseDown at 100 200"
expect_line gui-mouse-up "frame 4 gui MouseUp at 100 200"
expect_line keyboard-opens "frame 1 keyboard open ''"
expect_line keyboard-reads-while-open "frame 11 keyboard open 'Vex'"
expect_line keyboard-reads-more "frame 12 keyboard open 'Vexil'"
expect_line keyboard-done-on-return "frame 13 keyboard done 'Vexil'"
[ "$(grep -c '^frame [0-9]* keyboard' "$work/out")" -eq 4 ]
check closed-keyboard-takes-no-text $? "$(grep -E '^frame ' "$work/out")"
expect_line key-down "frame 15 space down"
expect_line key-up "frame 16 space up"
expect_line tilt "frame 17 tilt 0.5 -0.25 0"

# Without a desktop a script's web address opens in the player's web page
# view over the game: a tap on it reaches no script; Escape closes it, as
# its Close button, and the next tap reaches the game again.
cat >"$work/web.txt" <<'REPLAY'
3 key down w
4 key up w
6 touch down 0 100 200
7 touch up 0 100 200
9 key down escape
10 key up escape
12 touch down 0 100 200
13 touch up 0 100 200
REPLAY
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/xdg" "$vexil" --data "$work/Data" --headless --fixed-fps 30 \
    --quit-after 15 --input-replay "$work/web.txt" >"$work/out" 2>"$work/err" </dev/null
status=$?
check web-run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"
expect_line web-page-asked "frame 3 opens a web page"
test "$(grep -E '^frame [0-9]+ touch' "$work/out" | cut -d' ' -f2 | tr '\n' ' ')" = "12 13 "
check web-page-takes-the-taps $? "$(grep -E '^frame ' "$work/out")"

bad() { # name file-content expected-line
    printf '%b' "$2" >"$work/bad.txt"
    run "$work/bad.txt" 5
    status=$?
    check "$1-status" $([ "$status" -eq 1 ] && echo 0 || echo 1) "exit $status, expected 1"
    grep -qFx "vexil: Input replay file '$work/bad.txt', $3" "$work/err"
    check "$1-line" $? "standard error: $(cat "$work/err")"
}
bad unknown-event '1 touch down 0 1 2\n\n2 jump 3\n' "line 3: unknown event 'jump'"
bad bad-number '# fingers\n1 touch down 0 1 2x\n' "line 2: '2x' is not a number"
bad unknown-key '1 key down hyper\n' "line 1: no key is named 'hyper'"
bad frames-back '5 text a\n4 text b\n' "line 2: frame 4 comes after frame 5"

run "$work" 5
status=$?
check folder-status $([ "$status" -eq 1 ] && echo 0 || echo 1) "exit $status, expected 1"
grep -qFx "vexil: Input replay file '$work' is not a regular file" "$work/err"
check folder-line $? "standard error: $(cat "$work/err")"

finish vexil-input-replay
