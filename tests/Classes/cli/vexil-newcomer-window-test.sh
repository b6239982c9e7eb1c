#!/usr/bin/env bash
# A newcomer's first visit, in the shipped game's window on a virtual X
# display, worked by the real mouse (the left button is one finger) and the
# keyboard: a fresh profile; the welcome notice's OK; screens of the main
# menu opened with a click and closed with a click on their back button
# (Tower, Two players, Online with the account screen's question answered,
# More closed by its own button); the settings, every page of them: the
# sound page's two sliders dragged, the privacy page's two switches
# flipped and its log-in answered by a message, the names page's fields
# typed into by the on-screen keyboard and the physical one and its log-out
# question answered, a topic of how to play, the about page's text
# scrolled by a drag; the scores' three tabs; the
# target game's item shop: an item bought, one refused for want of coins,
# the bought one given back (the balance as it was); a tower game started
# from its setup screen, the splash touched, the tutorial's block selected
# by a tap and dragged out of the tower, the pause panel's restart and
# restart with hints, resume and quit; then the window closed as a window manager closes it. Each step is
# checked on the frame the player wrote after it (the pictures are taken
# every 30 frames, and the mouse waits for them): the screen opened, the
# part of it that the press changes (a thumb, a knob, a balance, a
# message), the main menu back, the game paused and going on. The player
# must end by itself when the window closes, with no exception, and leave
# a profile that loads. Last, a program started as the player is,
# standing at its picture, outlives the hang-up that the kernel sends to a
# process group left without an outside parent while one of its processes
# is stopped (what a test launched by a job that ends before it meets).
# The player runs in lockstep with the steps (it stops at every picture,
# and the clicks, keys and a drag's moves land while it stands; a drag
# moves on by a picture a step), so every run meets the game on the same
# frames whatever the machine's load.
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
lockstep=1

# A picture of every 30th frame, for the steps to wait on and check.
start_window_tour "$data" 30000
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
for case in tower:218,228::28,455 two-players:228,325::28,455 online:142,171:80,272:28,455 more:267,428::160,455; do
    IFS=: read -r name button answer back <<<"$case"
    click "${button%,*}" "${button#*,}"
    await_shot $((frame + 30)) 30 over_menu
    check_said "$name-opened" $? "no screen came over the menu: " "$work/last-test"
    frame="${shown:-$frame}"
    if [ -n "$answer" ]; then
        await_shot "$frame" 60 has_pixels "$answer=210,141,77"
        check_said "$name-asks" $? "no question on the $name screen: " "$work/last-test"
        click "${answer%,*}" "${answer#*,}"
        frame="${shown:-$frame}"
    fi
    at $((frame + 60))
    click "${back%,*}" "${back#*,}"
    await_shot $((frame + 90)) 30 is_menu
    check_said "$name-closed" $? "the main menu did not come back: " "$work/last-test"
    frame="${shown:-$((frame + 90))}"
    # The menu's buttons in place.
    at $((frame + 60))
    frame=$((frame + 60))
done

# press NAME X Y X,Y,W,H [MEAN]: a click on a screen at rest; the first
# picture after it where the rectangle differs from the picture before the
# click (by more than MEAN, default 20, on average) shows that it was taken.
# The screen is then given half a second to settle.
changed() { "$frame_check" differ "$2" "$1" "$3"; }
press() {
    newest_frame
    cp "$view/$newest.png" "$work/before-$1.png"
    click "$2" "$3"
    await_next 30 changed "$work/before-$1.png" "$4>${5:-20}"
    check_said "$1" $? "the click at $2,$3 changed nothing at $4: " "$work/last-test"
    after 30
}
# drag NAME X0 Y0 X1 Y1 X,Y,W,H [MEAN]: the button held from one point to
# the other, then let go; the rectangle changes as in press.
drag() {
    newest_frame
    cp "$view/$newest.png" "$work/before-$1.png"
    hold_and_move "$2" "$3" "$4" "$5"
    await_next 30 changed "$work/before-$1.png" "$6>${7:-20}"
    check_said "$1" $? "the drag from $2,$3 changed nothing at $6: " "$work/last-test"
    after 30
}
# type_keys TEXT: the physical keyboard's keys (taken together on the frame
# after the one the player stands at).
type_keys() { xdotool type "$1"; }
# unchanged NAME X,Y,W,H: the newest picture the same as the one saved for
# NAME's press in the rectangle (what a refused tap must leave).
unchanged() {
    after 30
    "$frame_check" differ "$work/before-$1.png" "$view/$frame.png" "$2<2" >"$work/$1.same" 2>&1
    check_said "$1" $? "" "$work/$1.same"
}

# The settings: each page of the main page's five entries opened and left
# by its back button, and what is on it worked. The main page's entries
# (sound, online and privacy, names, how to play, about) stand where a page
# shows its own parts.
entries=30,110,260,230
click 155 448
await_shot $((frame + 30)) 30 over_menu
check_said settings-opened $? "no screen came over the menu: " "$work/last-test"
after 60
# Sound: each slider's thumb dragged from the middle, effects to the left
# end and music to the right.
press sound-page 160 137 "$entries"
drag effects-slider 160 171 40 171 140,160,40,24
drag music-slider 160 238 290 238 140,227,40,24
press sound-back 29 455 "$entries"
# Online and privacy: both switches flipped (the knob crosses), log in
# with no social network says so in a message whose OK closes it.
press online-page 160 182 "$entries"
press usage-switch 270 187 200,175,95,25
press scores-switch 270 253 200,241,95,25
press log-in 248 311 40,170,240,100
press log-in-message-ok 160 272 40,170,240,100
press online-back 29 455 "$entries"
# Names: the name field tapped brings the on-screen keyboard; a key of it
# typed, then the physical keyboard; Done puts the keyboard away and the
# field shows the name. The address field the same way, by the physical
# keyboard. Log out asks first; No leaves things as they were.
# Keys go to the focused window, and there is no window manager to give it
# the focus: it is given before a keyboard opens (a change of focus takes
# an open keyboard away, as the system does).
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
press names-page 160 227 "$entries"
cp "$view/$frame.png" "$work/names-empty.png"
press name-keyboard 130 190 0,260,320,200
press name-key-tapped 240 345 0,120,320,30 0.3
cp "$view/$frame.png" "$work/name-tapped.png"
type_keys nn
await_next 30 changed "$work/name-tapped.png" "0,120,320,30>0.3"
check_said name-typed $? "the physical keyboard's letters did not show: " "$work/last-test"
press name-done 280 240 0,260,320,200
"$frame_check" differ "$work/names-empty.png" "$view/$frame.png" "36,178,188,24>5" >"$work/name-field" 2>&1
check_said name-shown $? "the name field stayed empty: " "$work/name-field"
press address-keyboard 130 240 0,260,320,200
type_keys ann@example.org
after 30
press address-done 280 240 0,260,320,200
"$frame_check" differ "$work/names-empty.png" "$view/$frame.png" "36,228,188,24>5" >"$work/address-field" 2>&1
check_said address-shown $? "the address field stayed empty: " "$work/address-field"
press log-out 110 328 40,170,240,100
press log-out-no 80 272 40,170,240,100
press names-back 29 455 "$entries"
# How to play: its topics, the first topic's picture, back to the topics
# and to the main page.
press help-page 160 272 "$entries" 4
press help-topic 160 137 30,110,260,300
press help-topic-back 29 455 30,110,260,300
press help-back 29 455 "$entries" 4
# About: its text dragged up scrolls it; back.
press about-page 160 317 "$entries"
drag about-scrolled 160 400 160 200 30,160,260,240 4
press about-back 29 455 "$entries"
click 29 455
await_next 30 is_menu
check_said settings-closed $? "the main menu did not come back: " "$work/last-test"
after 60

# The scores: each tab of the board (device, this week, world); back to
# the menu.
click 95 388
await_next 30 over_menu
check_said scores-opened $? "no screen came over the menu: " "$work/last-test"
after 90
press device-tab 205 101 20,85,280,90 1.5
press week-tab 143 101 20,85,280,90 1.5
press world-tab 80 101 20,85,280,90 1.5
click 28 455
await_next 30 is_menu
check_said scores-closed $? "the main menu did not come back: " "$work/last-test"
after 60

# The target game's setup and its item shop on a fresh profile's 200
# coins: an item bought (the balance falls, the row is stamped), the
# dearest item refused (it costs more than is left: nothing changes), the
# bought item given back (the balance as it was); the shop's back button
# to the setup screen, its back button to the menu.
coins=84,15,40,24
click 131 279
await_next 30 over_menu
check_said target-opened $? "no screen came over the menu: " "$work/last-test"
after 60
press shop-opened 266 447 120,10,170,60
after 30
cp "$view/$frame.png" "$work/shop.png"
press item-bought 60 133 "$coins" 5
after 30
"$frame_check" differ "$work/shop.png" "$view/$frame.png" "100,140,150,40>20" >"$work/stamp" 2>&1
check_said item-stamped $? "the bought row shows no stamp: " "$work/stamp"
cp "$view/$frame.png" "$work/before-item-refused.png"
click 60 342
unchanged item-refused "$coins"
press item-given-back 60 133 "$coins" 5
"$frame_check" differ "$work/shop.png" "$view/$frame.png" "$coins<2" >"$work/balance" 2>&1
check_said balance-restored $? "" "$work/balance"
press shop-back 28 455 120,10,170,60
click 28 455
await_next 30 is_menu
check_said target-closed $? "the main menu did not come back: " "$work/last-test"
after 60
newest_frame
frame="$newest"

# A tower game: its button, the setup screen's play, the splash's touch.
click 218 228
await_shot $((frame + 30)) 30 over_menu
check_said tower-setup $? "no setup screen: " "$work/last-test"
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
check_said in-play $? "the game did not start: " "$work/last-test"
frame=$((${shown:-$frame} + 60))
# A block dragged, as the first game's tutorial shows a newcomer: once the
# opening camera has turned to the block it points at, a tap selects that
# block (the camera frames its end, lit, in the middle of the view); the
# finger pressed on that end and pulled down the screen, towards the
# player, in small steps, then let go. The block came out: where its end
# was, the picture shows something else (the block drawn nearer, the
# tutorial's next card).
at "$frame"
after 240
click 161 268
after 120
cp "$work/$frame.png" "$work/before-drag.png"
hold_and_move 160 265 160 355
after 60
"$frame_check" differ "$work/before-drag.png" "$work/$frame.png" "140,250,40,30>20" >"$work/dragged" 2>&1
check_said block-dragged "$?" "" "$work/dragged"
# Pause, resume, pause again, quit to the menu. Each click is followed by a
# wait for the first picture that shows what it did: on a loaded machine the
# click may land many frames after the picture it was aimed at, and the
# panel slides in and out over frames of its own.
paused() { has_pixels "$1" 140,128=94,167,74; }
# The panel's resume button gone from where it stood in the paused picture.
resumed() { "$frame_check" differ "$work/paused.png" "$1" "120,110,80,36>20"; }
click 300 20
await_next 30 paused
check_said paused $? "" "$work/last-test"
cp "$work/${shown:-0}.png" "$work/paused.png" 2>/dev/null
click 160 128
await_next 30 resumed
check_said resumed $? "" "$work/last-test"
# The panel's two restarts (plain, and with the hints shown again): each
# puts the panel away and play goes on with a new tower.
for restart in restarted:178 restarted-with-hints:225; do
    click 300 20
    await_next 30 paused
    check_said "paused-${restart%:*}" $? "" "$work/last-test"
    click 160 "${restart#*:}"
    await_next 30 resumed
    check_said "${restart%:*}" $? "" "$work/last-test"
    after 60
done
click 300 20
await_next 30 paused
check_said paused-again $? "" "$work/last-test"
click 160 268
await_next 30 is_menu
check_said game-quit $? "the main menu did not come back: " "$work/last-test"

# The window closed as a window manager asks a window to close, and the
# player continued: the program ends by itself, with status 0.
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
# It stops at its pictures on the way out, should it take frames to end.
for ((i = 0; i < 20; ++i)); do
    step_player 60 || break
done
state=""
{ read -r _ _ state _ <"/proc/$player/stat"; } 2>/dev/null
status=124
if [ -z "$state" ] || [ "$state" = Z ]; then
    wait "$player"
    status=$?
fi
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

# A test launched by a job whose leader ends while the test goes on: the
# test's process group is then left with no parent outside it in the
# session, and the kernel hangs up (SIGHUP, then SIGCONT) every process of
# such a group that holds a stopped one. A player standing at its picture
# must not be among them: it goes on to its next picture. Here a job of its
# own (L, the leader, and B, its child) stands for the test's group: B
# starts a program as the tours start the player, which writes its
# pictures' lines and stops itself at each as the player does (a player's
# start would cost seconds of processor time for what the start alone
# decides), and, once it stands at its first picture, a stopped sleep
# beside it that the hang-up must end (so that the check knows the group
# was left so); then L ends.
orphaned="$work/orphaned"
mkdir -p "$orphaned"
mkfifo "$orphaned/ready" "$orphaned/result"
set -m
(
    (
        view="$orphaned"
        vexil="$orphaned/stands-at-pictures"
        printf '#!/bin/sh\nfor frame in 30 60; do\n    echo "Screenshot of frame $frame written"\n    kill -STOP $$\ndone\n' \
            >"$vexil"
        chmod +x "$vexil"
        read -r _ _ _ leader _ <"/proc/$BASHPID/stat"
        start_window_player "$data" 60
        until_shot 30 120
        stood=$?
        set +m
        sleep 600 </dev/null >/dev/null 2>&1 &
        sleeper=$!
        # Stopped once it is the sleep (the shell's child before the exec
        # has its shell's handler for the hang-up), and known stopped.
        for ((i = 0; i < 200; ++i)); do
            name=""
            { read -r name <"/proc/$sleeper/comm"; } 2>/dev/null
            [ "$name" = sleep ] && break
            pause 0.05
        done
        kill -STOP "$sleeper"
        for ((i = 0; i < 200; ++i)); do
            state=""
            { read -r _ _ state _ <"/proc/$sleeper/stat"; } 2>/dev/null
            [ "$state" = T ] && break
            pause 0.05
        done
        # B itself outlives the hang-up whatever its shell's default.
        trap : HUP
        echo ready >"$orphaned/ready"
        parent="$leader"
        for ((i = 0; i < 600 && parent == leader; ++i)); do
            pause 0.05
            read -r _ _ _ parent _ <"/proc/$BASHPID/stat"
        done
        # The sleeper hung up within ten seconds of the leader's end.
        for ((i = 0; i < 200; ++i)); do
            kill -0 "$sleeper" 2>/dev/null || break
            pause 0.05
        done
        kill -KILL "$sleeper" 2>/dev/null
        wait "$sleeper"
        sleeper_status=$?
        until_shot 60 120
        went_on=$?
        end_player "$player"
        echo "$stood $sleeper_status $went_on $(tail -3 "$view/window" | tr '\n' ' ')" >"$orphaned/result"
    ) &
    read -r _ <"$orphaned/ready"
)
set +m
read -r -t 300 stood sleeper_status went_on rest <"$orphaned/result"
[ "${stood:-1}" = 0 ]
check orphaned-group-stood $? "the player did not stand at its first picture: $rest"
[ "${sleeper_status:-}" = 129 ]
check orphaned-group-hung-up $? "the stopped sleep was not hung up when the group was left without an outside parent (status ${sleeper_status:-none})"
[ "${went_on:-1}" = 0 ]
check orphaned-group-player-went-on $? "the player did not go on to its next picture: $rest"

finish vexil-newcomer-window
