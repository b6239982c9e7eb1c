#!/usr/bin/env bash
# A newcomer's first visit, in the shipped game's window on a virtual X
# display, worked by the real mouse (the left button is one finger): a
# fresh profile; the welcome notice's OK; every screen of the main menu
# opened with a click and closed with a click on its back button (Settings,
# Tower, Target, Scores, Two players, Online with the account screen's
# question answered, More); a tower game started from its setup screen, the
# splash touched, a block dragged out of the tower, the pause button, the
# panel's resume, the pause button again and the panel's quit; then the
# window closed as a window manager closes it. Each step is checked on the
# frame the player wrote after it (the pictures are taken every 30 frames,
# and the mouse waits for them): the screen opened, the main menu back,
# the game paused and going on. The player must end by itself when the
# window closes, with no exception, and leave a profile that loads.
# Exit 77 (skipped) without xvfb-run or xdotool.
# Usage: vexil-newcomer-window-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
. "$here/window-frames.sh"
trap 'stop_player; rm -rf "$work"' EXIT

# A picture of every 30th frame, for the steps to wait on and check.
start_window_player "$data" 9000
wait_until 120 "^Screenshot of frame 30 written"
check started $? "$(tail -20 "$work/window")"
find_player_window
# The welcome notice's OK; the main menu as it stands once its buttons are in.
at 120
click 160 272
at 300
cp "$work/300.png" "$work/menu.png"

# Each screen of the main menu: name:x,y of its button[:x,y of the answer
# to the question it asks first, once its "No" shows]:x,y of its way back.
# Clicked once the menu stands; its back clicked a second after the screen
# has come (or its question was answered); the menu must come back. The
# online account screen asks whether to take the social network's name
# once the server has answered (here: refused).
frame=300
for case in settings:155,448::28,455 tower:218,228::28,455 target:131,279::28,455 scores:95,388::28,455 \
    two-players:228,325::28,455 online:142,171:80,272:28,455 more:267,428::160,455; do
    IFS=: read -r name button answer back <<<"$case"
    click "${button%,*}" "${button#*,}"
    await_shot $((frame + 30)) 30 over_menu
    check "$name-opened" $? "no screen came over the menu: $(cat "$work/last-test")"
    frame="${shown:-$frame}"
    if [ -n "$answer" ]; then
        await_shot "$frame" 60 has_pixels "$answer=210,141,77"
        check "$name-asks" $? "no question on the $name screen: $(cat "$work/last-test")"
        click "${answer%,*}" "${answer#*,}"
        frame="${shown:-$frame}"
    fi
    at $((frame + 60))
    click "${back%,*}" "${back#*,}"
    await_shot $((frame + 90)) 30 is_menu
    check "$name-closed" $? "the main menu did not come back: $(cat "$work/last-test")"
    frame="${shown:-$((frame + 90))}"
    # The menu's buttons in place.
    at $((frame + 60))
    frame=$((frame + 60))
done

# A tower game: its button, the setup screen's play, the splash's touch.
click 218 228
await_shot $((frame + 30)) 30 over_menu
check tower-setup $? "no setup screen: $(cat "$work/last-test")"
frame="${shown:-$frame}"
at $((frame + 60))
click 266 447
# The splash says when a touch starts the game: touched every few seconds
# until the game's clock panel and pause button show.
frame=$((frame + 240))
for attempt in 1 2 3 4 5 6; do
    at "$frame"
    click 160 240
    await_shot $((frame + 30)) 4 has_pixels "250,30=181,121,66" "300,20=202,141,81" && break
    frame=$((frame + 240))
done
check in-play $? "the game did not start: $(cat "$work/last-test")"
frame=$((${shown:-$frame} + 60))
# A block dragged: pressed on the end of the middle block of a layer near
# the top (its end faces the left), pulled out along it in small steps,
# let go. The tower's picture changes (the block out, the camera framing
# it).
at "$frame"
cp "$work/$frame.png" "$work/before-drag.png"
xdotool mousemove --window "$window" -- 110 112 mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$window" -- $((110 - 8 * step)) $((112 + 3 * step))
    sleep 0.05
done
xdotool mouseup 1
frame=$((frame + 90))
at "$frame"
"$frame_check" differ "$work/before-drag.png" "$work/$frame.png" "40,60,240,240>3" >"$work/dragged" 2>&1
check block-dragged "$?" "$(cat "$work/dragged")"
# Pause, resume, pause again, quit to the menu. Each click is followed by a
# wait for the first picture that shows what it did: on a loaded machine the
# click may land many frames after the picture it was aimed at, and the
# panel slides in and out over frames of its own.
paused() { has_pixels "$1" 140,128=94,167,74; }
# The panel's resume button gone from where it stood in the paused picture.
resumed() { "$frame_check" differ "$work/paused.png" "$1" "120,110,80,36>20"; }
click 300 20
await_shot $(($(newest_shot) + 30)) 30 paused
check paused $? "$(cat "$work/last-test")"
cp "$work/${shown:-0}.png" "$work/paused.png" 2>/dev/null
click 160 128
await_shot $(($(newest_shot) + 30)) 30 resumed
check resumed $? "$(cat "$work/last-test")"
click 300 20
await_shot $(($(newest_shot) + 30)) 30 paused
check paused-again $? "$(cat "$work/last-test")"
click 160 268
await_shot $(($(newest_shot) + 30)) 30 is_menu
check game-quit $? "the main menu did not come back: $(cat "$work/last-test")"

# The window closed as a window manager asks a window to close: the
# program ends by itself, with status 0.
python3 - "$window" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = ClientMessage()
event.type = 33  # ClientMessage
event.window = window
event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.format = 32
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
status=124
for ((i = 0; i < 1200; ++i)); do
    if ! kill -0 "$player" 2>/dev/null; then
        wait "$player"
        status=$?
        break
    fi
    sleep 0.1
done
[ "$status" = 0 ]
check window-closed $? "status $status after the window's close: $(tail -5 "$work/window")"
[ "$status" = 124 ] || player=""
! grep -q Exception "$work/window"
check no-exception $? "$(grep -m3 -A3 Exception "$work/window")"

# The profile the visit left loads whole.
printf '' >"$work/none.replay"
"$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 60 --input-replay "$work/none.replay" \
    >"$work/reload.out" 2>&1 </dev/null
grep -q "ProfileManager: the profile in .* is loaded" "$work/reload.out"
check profile-whole $? "$(grep -i profile "$work/reload.out" | head -3)"

finish vexil-newcomer-window
