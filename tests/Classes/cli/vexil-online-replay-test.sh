#!/usr/bin/env bash
# One online session of the shipped game replayed twice, each time against a
# fresh game server and from fresh folders (headless, replayed touches, fixed
# frame rate, seed 1): Ann and Bob register on the account screen, the
# server is given a game between them (Ann's first move due), Ann opens it
# from the online games screen, takes her turn by touches, sends the heart
# with it and comes back to the screen; Bob's screen then has the game as
# his move. The frames pictured along the way are the same, byte for byte,
# in both sessions: the client's requests are answered on the same frames
# whatever the machine's load.
# Usage: vexil-online-replay-test.sh VEXIL DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
data="$2"
server_program="$3"
here="$(dirname "$0")"
. "$here/checks.sh"
. "$here/game-server.sh"
top="$work"
trap 'stop_game_server; rm -rf "$top"' EXIT
secret="online-replay-secret"

# The game on the server: its turn (a player's name), counter, message.
game() {
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT p.name, g.counter, g.game_text FROM games g JOIN players p ON p.id = g.turn").fetchall()
print(" ".join("turn=%s counter=%d text=%s" % row for row in rows))
PY
}

# The replays, the same for both sessions. Ann's turn as the whole-game
# test plays it: Online (120), the message about the due game answered
# (540 to 580), play (620), a side block of layer 11 selected (1080),
# pushed out (1140) and dropped on top (1260), the heart sent (1980 on).
register_replay ann >"$top/ann-registers.replay"
register_replay bob >"$top/bob-registers.replay"
{ tap 120 131 173; tap 540 160 272; tap 560 160 272; tap 580 160 272; } >"$top/list.replay"
{ cat "$top/list.replay"; tap 620 265 276; tap 1080 105 262; tap 1140 206 257; tap 1260 161 62
  for frame in 1980 2280 2580; do tap "$frame" 222 163; done; } >"$top/ann-turn.replay"

# run NAME PLAYER FRAMES REPLAY PICTURED-FRAMES...: a run of the session in
# $work, the pictured frames written as $work/shots/NAME-FRAME.png.
run() {
    local name="$1" player="$2" frames="$3" replay="$4" frame shots=()
    shift 4
    for frame in "$@"; do shots+=(--screenshot-at "$frame:$work/shots/$name-$frame.png"); done
    share_driver_shaders "$work/$player/cache"
    HOME="$work/$player" XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" \
        XDG_CACHE_HOME="$work/$player/cache" "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" --settings "$work/$player/settings.conf" \
        --input-replay "$replay" "${shots[@]}" >"$work/$name.out" 2>&1 </dev/null
    ran_well "$name" "$frames" $?
}

session() { # folder
    work="$top/$1"
    mkdir -p "$work/shots"
    printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
    start_game_server 127.0.0.1:0
    check "$1-server-start" $? "$(cat "$work/server-out" "$work/server-err")"
    server_settings "$work/ann/settings.conf"
    server_settings "$work/bob/settings.conf"
    # The account screen with the name typed, then the empty games screen.
    run ann-registers ann 700 "$top/ann-registers.replay" 480 700
    run bob-registers bob 700 "$top/bob-registers.replay"
    seed_server "account:ann:$work/ann/data/vexil/HardwareID" "account:bob:$work/bob/data/vexil/HardwareID" \
        fresh:ann:bob
    # The message over the list, the tower as the game opens, the block
    # selected, pushed, on top, the picture panel, back on the screen.
    run ann-turn ann 2900 "$top/ann-turn.replay" 530 700 1100 1200 1400 2000 2900
    local state
    state="$(game)"
    test "$state" = "turn=bob counter=1 text=<pic>2"
    check "$1-ann-turn-sent" $? "$state"
    # Bob's screen with his move due.
    run bob-list bob 610 "$top/list.replay" 610
    stop_game_server
    work="$top"
}
session first
session second

# Every pictured frame the same in both sessions.
count=0
for shot in "$top/first/shots/"*.png; do
    name="$(basename "$shot")"
    cmp -s "$shot" "$top/second/shots/$name"
    check "same-$name" $? "the second session's $name differs from the first's"
    count=$((count + 1))
done
test "$count" = 10
check all-pictured $? "$count frames pictured: $(ls "$top/first/shots")"

finish vexil-online-replay
