#!/usr/bin/env bash
# An online game between two programs of the shipped game, each in its own
# window on a virtual X display of its own (a window that loses the focus
# pauses its game, so the two never share a display), worked by the real
# mouse, against a game server on loopback. Ann and Bob register on the
# account screen (headless, as the online tests do); the server is given a
# game between them, Ann's first move due. Ann's program then plays two
# online games in a row without a restart: from the main menu, Online, the
# game's play button, her turn (a side block of layer 11 selected, pushed
# out, dropped on top), the heart sent from the message panel, back on the
# online games screen. Bob, in his window, opens the game, sees her heart
# while her move is replayed, and answers with his turn and a heart. Ann's
# program, still running, is told of his move, opens the game again from
# its card and plays her second turn: Bob's heart is shown. Every game
# shows the heads-up display, and every turn reaches the server (its move
# counter advances, the turn passes). Neither program writes an exception.
# Exit 77 (skipped) without xvfb-run, Xvfb or xdotool.
# Usage: vexil-online-window-test.sh VEXIL DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
server_program="$3"
frame_check="$4"
here="$(cd "$(dirname "$0")" && pwd)"

command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: $(basename "$0") skipped"; exit 77; }
. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
. "$here/window-frames.sh"
. "$here/game-server.sh"

ann_pid="" bob_pid="" bob_xvfb=""
stop_all() {
    local pid
    for pid in $ann_pid $bob_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    [ -n "$bob_xvfb" ] && kill "$bob_xvfb" 2>/dev/null && wait "$bob_xvfb" 2>/dev/null
    stop_game_server
}
trap 'stop_all; rm -rf "$work"' EXIT

secret="online-window-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"
for name in ann bob; do
    mkdir -p "$work/$name"
    server_settings "$work/$name/settings.conf"
    printf 'pns_host_root = http://127.0.0.1:%s/\n' "$port" >>"$work/$name/settings.conf"
    share_driver_shaders "$work/$name/cache"
done
folders() { # name: the player's own home and user folders
    echo HOME="$work/$1" XDG_CONFIG_HOME="$work/$1/config" XDG_DATA_HOME="$work/$1/data" \
        XDG_CACHE_HOME="$work/$1/cache"
}

# The accounts, each made on the account screen of a fresh profile.
for name in ann bob; do
    register_replay "$name" >"$work/$name-registers.replay"
    env $(folders "$name") "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after 700 --settings "$work/$name/settings.conf" \
        --input-replay "$work/$name-registers.replay" >"$work/$name-registers.out" 2>&1 </dev/null
    ran_well "$name-registers" 700 $?
done
seed_server "account:ann:$work/ann/data/vexil/HardwareID" "account:bob:$work/bob/data/vexil/HardwareID" fresh:ann:bob

# The game on the server: whose turn, the move counter, the last move's
# message.
game() {
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT p.name, g.counter, g.game_text FROM games g JOIN players p ON p.id = g.turn").fetchall()
print(" ".join("turn=%s counter=%d text=%s" % row for row in rows))
PY
}
served() { # check-name expected: the server holds that game, within 20 s
    local i now
    for ((i = 0; i < 200; ++i)); do
        now="$(game)"
        [ "$now" = "$2" ] && break
        sleep 0.1
    done
    test "$now" = "$2"
    check "$1" $? "the server holds: $now"
}

# Bob's display: a second virtual X server, its number chosen by itself.
Xvfb -displayfd 3 -screen 0 800x1000x24 -nolisten tcp 3>"$work/bob-display" >"$work/bob-xvfb" 2>&1 &
bob_xvfb=$!
for ((i = 0; i < 100; ++i)); do
    grep -q '^[0-9]' "$work/bob-display" 2>/dev/null && break
    sleep 0.1
done
ann_display="$DISPLAY"
bob_display=":$(tr -dc 0-9 <"$work/bob-display")"
[ "$bob_display" != ":" ]
check bob-display $? "no second display: $(cat "$work/bob-xvfb")"

# as NAME: the steps that follow work NAME's window (its display, its
# program, its pictures and output in $work/NAME).
as() {
    view="$work/$1"
    if [ "$1" = ann ]; then
        export DISPLAY="$ann_display"
        player="$ann_pid" window="${ann_window:-}"
    else
        export DISPLAY="$bob_display"
        player="$bob_pid" window="${bob_window:-}"
    fi
}
# open NAME: NAME's program in a window on its display, at its main menu.
open() {
    as "$1"
    local player_env
    read -r -a player_env <<<"$(folders "$1")"
    start_window_player "$data" 15000 --settings "$work/$1/settings.conf"
    printf -v "$1_pid" '%s' "$player"
    wait_until 120 "^Screenshot of frame 30 written"
    check "$1-started" $? "$(tail -20 "$view/window")"
    find_player_window
    printf -v "$1_window" '%s' "$window"
    at 180
}

# What the pictures show: the heads-up display of play (the layer
# counter's panel and the pause button); the online games screen with a
# game whose move is the player's (its card's green play button), or the
# other's (its yellow nudge button); an alert's button at the middle of
# the screen; the message panel's heart; the opponent's heart in its
# bubble at the foot of the screen.
in_play() { has_pixels "$1" "40,20=195,141,85" "300,20=202,141,81"; }
my_move() { has_pixels "$1" "255,268=153,209,130" "275,285=112,190,80"; }
their_move() { has_pixels "$1" "255,268=232,200,128" "275,285=223,177,75"; }
alert_shown() { has_pixels "$1" "160,272=210,141,77"; }
message_panel() { has_pixels "$1" "222,163=225,42,58"; }
heart_shown() { has_pixels "$1" "150,410=225,42,58" "148,405=225,42,58"; }
no_heart() { ! heart_shown "$1"; }
# The game's card with the player's move, an alert (the news of the
# opponent's move) answered first where one stands over it.
move_or_alert() { my_move "$1" || alert_shown "$1"; }
play_from_card() { # name
    local try
    for try in 1 2 3 4; do
        await_shot $(($(newest_shot) + 30)) 60 move_or_alert
        if [ -n "$shown" ] && alert_shown "$view/$shown.png" >/dev/null 2>&1; then
            click 160 272
            after 30
            continue
        fi
        break
    done
    check "$1-move-on-card" "$([ -n "$shown" ] && echo 0 || echo 1)" "no game with the move: $(cat "$work/last-test")"
    click 265 276
    await_shot $(($(newest_shot) + 30)) 30 in_play
    check "$1-hud" $? "no heads-up display: $(cat "$work/last-test")"
}
# send_heart NAME: the message panel's heart, then the online games screen
# with the game's move the other's.
send_heart() {
    await_shot "$frame" 60 message_panel
    check "$1-message-panel" $? "no message panel: $(cat "$work/last-test")"
    click 222 163
    await_shot $(($(newest_shot) + 30)) 60 their_move
    check "$1-back-on-list" $? "not back on the online games screen: $(cat "$work/last-test")"
}

# Ann's first game: Online, the card's play, her turn, the heart.
open ann
click 131 173
play_from_card ann-first
after 420
taps 105,262:60 206,257:120 161,62:60
send_heart ann-first
served ann-first-turn-sent "turn=bob counter=1 text=<pic>2"

# Bob's answer, in his window: Ann's heart over her move replayed, then
# the other side block of layer 11 pushed out and dropped on top.
open bob
click 131 173
play_from_card bob
await_shot "$shown" 30 heart_shown
check bob-sees-anns-heart $? "no heart from Ann: $(cat "$work/last-test")"
await_shot "$shown" 30 no_heart
after 300
taps 130,322:60 206,257:120 160,62:60
send_heart bob
served bob-turn-sent "turn=ann counter=2 text=<pic>2"

# Ann's second game in the same program: told of Bob's move on the online
# games screen, she opens it from the card; his heart shows over his move
# replayed; her turn (a side block of layer 3, its next end along the
# layer, pushed, dropped on top) and the heart.
as ann
play_from_card ann-second
await_shot "$shown" 30 heart_shown
check ann-sees-bobs-heart $? "no heart from Bob: $(cat "$work/last-test")"
await_shot "$shown" 30 no_heart
after 300
taps 100,458:60 233,250:60 207,257:120 161,62:60
send_heart ann-second
served ann-second-turn-sent "turn=bob counter=3 text=<pic>2"

for name in ann bob; do
    ! grep -q Exception "$work/$name/window"
    check "$name-no-exception" $? "$(grep -m3 -A3 Exception "$work/$name/window")"
done

finish vexil-online-window
