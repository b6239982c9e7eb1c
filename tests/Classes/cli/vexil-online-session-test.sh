#!/usr/bin/env bash
# Online games one after the other in one session of the shipped game
# (headless, replayed touches, fixed frame rate, seed 1), against a second
# program on one game server. Ann and Bob register on the account screen;
# the server is given a game between them, Ann's first move due. Ann's
# program then runs once, all through, and Bob's runs while hers stands
# still at a frame the test waits for: she plays her first turn from the
# online games screen and comes back to it; Bob answers with his move and
# a picture; the push tells her, she plays her second turn from the card
# and comes back; she resigns that game and asks for a rematch from the
# finished card, and plays its first turn. Every game she opens shows the
# heads-up display (its layer counter and pause button), Bob's move shows
# his picture, and every turn of hers reaches the server (its counter).
# Usage: vexil-online-session-test.sh VEXIL DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
server_program="$3"
frame_check="$4"
here="$(dirname "$0")"
. "$here/checks.sh"
. "$here/../../support/own-process-group.sh"

secret="online-session-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
ann_pid=""
trap '[ -n "$ann_pid" ] && kill -CONT "$ann_pid" 2>/dev/null && kill "$ann_pid" 2>/dev/null; stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"

for player in ann bob; do
    server_settings "$work/$player/settings.conf"
    printf 'pns_host_root = http://127.0.0.1:%s/\n' "$port" >>"$work/$player/settings.conf"
    share_driver_shaders "$work/$player/cache"
done

player_command() { # player frames replay name [more options...]
    local player="$1" frames="$2" replay="$3" name="$4"
    shift 4
    echo env HOME="$work/$player" XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" \
        XDG_CACHE_HOME="$work/$player/cache" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after "$frames" --settings "$work/$player/settings.conf" \
        --input-replay "$replay" --screenshot "$work/$name.png" "$@"
}

run() { # name player frames replay [more options...]: only the last frame drawn
    $(player_command "$2" "$3" "$4" "$1" --draw-screenshots-only "${@:5}") >"$work/$1.out" 2>&1 </dev/null
    ran_well "$1" "$3" $?
}

# The game on the server: whose turn, the move counter, who ends it, the
# message of the last move.
game() {
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT g.id, COALESCE(p.name, '-'), g.counter, g.end_player, g.game_text FROM games g"
                  " LEFT JOIN players p ON p.id = g.turn ORDER BY g.id").fetchall()
print(" ".join("game%d:turn=%s,counter=%d,end=%d,text=%s" % row for row in rows))
PY
}

# Each account made on the account screen.
for player in ann bob; do
    register_replay "$player" >"$work/$player-registers.replay"
    run "$player-registers" "$player" 700 "$work/$player-registers.replay"
done
seed_server "account:ann:$work/ann/data/vexil/HardwareID" "account:bob:$work/bob/data/vexil/HardwareID" fresh:ann:bob

# Bob's program, a run of its own for each of his moves: Online, the
# message about the due game answered, its play button (620), then the
# taps of the move.
bob_move() { # name frames taps...
    local name="$1" frames="$2"
    shift 2
    { tap 120 131 173; tap 540 160 272; tap 560 160 272; tap 580 160 272; tap 620 265 276; "$@"; } \
        >"$work/$name.replay"
    run "$name" bob "$frames" "$work/$name.replay"
}
# Bob's answer: the other side block of layer 11 pushed out and dropped on
# top, the heart sent with it.
bob_answers() {
    tap 1300 130 322; tap 1360 206 257; tap 1480 160 62
    for frame in 2200 2500 2800; do tap "$frame" 222 163; done
}
# Ann's session. Times are frames of her one run.
ann_replay="$work/ann-session.replay"
: >"$ann_replay"
shots=()
shot() { shots+=(--screenshot-at "$1:$work/ann-$2.png"); }
# Online (120), the message about the due game (540 to 580), play (620);
# her first turn: a side block of layer 11 pushed out and dropped on top,
# the heart with it; by 2950 she is back on the screen.
{ tap 120 131 173; tap 540 160 272; tap 560 160 272; tap 580 160 272; tap 620 265 276
  tap 1080 105 262; tap 1140 206 257; tap 1260 161 62
  for frame in 1980 2280 2580; do tap "$frame" 222 163; done; } >>"$ann_replay"
shot 1100 turn1
sync1=2950
shot "$sync1" back1
stops=(--stop-at "$sync1")
# After each move of Bob's: the push says so within 10 s (600 frames);
# the message answered, then the card's play button.
answer_and_play() { # from play-frame
    local frame
    for frame in $(seq "$1" 50 $(($2 - 50))); do tap "$frame" 160 272; done
    tap "$2" 265 276
}
# Her second turn, from the camera that ends Bob's replayed move: a side
# block of layer 3, the next end along the layer (its middle block), that
# end pushed, the block dropped on top; the heart with it.
p=3700
{ answer_and_play 3300 $p
  tap $((p + 680)) 100 458; tap $((p + 740)) 233 250; tap $((p + 800)) 207 257; tap $((p + 940)) 161 62
  for frame in 1660 1960 2260; do tap $((p + frame)) 222 163; done; } >>"$ann_replay"
shot $((p + 300)) bob-message2
shot $((p + 700)) turn2
sync2=$((p + 2650))
shot "$sync2" back2
stops+=(--stop-at "$sync2")
# Ann resigns the game (edit, the card's resign button, yes) and asks for
# a rematch from the finished card (350); its first turn: a side block of
# layer 11 selected, its end pushed by taps that follow it in (this tower
# is dealt from the session's later random numbers: its blocks may hold
# tighter than the first game's), dropped on top, the heart with it.
{ tap $((sync2 + 50)) 284 216; tap $((sync2 + 100)) 52 274; tap $((sync2 + 160)) 230 274; } >>"$ann_replay"
r=$((sync2 + 350))
{ tap "$r" 266 290
  tap $((r + 460)) 105 262
  x=206; for frame in $(seq $((r + 520)) 30 $((r + 760))); do tap "$frame" "$x" 257; x=$((x - 8)); done
  for frame in 900 960 1020; do tap $((r + frame)) 161 62; done
  for frame in 1600 1900 2200; do tap $((r + frame)) 222 163; done; } >>"$ann_replay"
shot $((r + 480)) turn3
sync3=$((r + 2500))
shot "$sync3" back3
stops+=(--stop-at "$sync3")
total=$((sync3 + 20))
# Ann's run stops itself at each frame where Bob's program or the server
# is to be looked at, so that it meets them on the same frame every run;
# only the frames it writes are drawn. Standing stopped, it is in a process
# group of its own, where it is not hung up.
start_in_own_group ann_pid \
    $(player_command ann "$total" "$ann_replay" ann-session --draw-screenshots-only "${shots[@]}" "${stops[@]}") \
    >"$work/ann-session.out" 2>&1 </dev/null

# Waits until Ann's run has stopped itself at the frame (its screenshot is
# there).
hold_ann() { # frame-name
    stopped_itself "$ann_pid" && [ -e "$work/ann-$1.png" ]
    check "ann-reached-$1" $? "Ann's run ended before that frame: $(tail -5 "$work/ann-session.out")"
}

served() { # stage expected
    local now
    now="$(game)"
    test "$now" = "$2"
    check "$1" $? "the server holds: $now"
}
hold_ann back1
served ann-turn-1-sent "game1:turn=bob,counter=1,end=0,text=<pic>2"
bob_move bob-answers 3100 bob_answers
served bob-answered "game1:turn=ann,counter=2,end=0,text=<pic>2"
kill -CONT "$ann_pid"
hold_ann back2
served ann-turn-2-sent "game1:turn=bob,counter=3,end=0,text=<pic>2"
kill -CONT "$ann_pid"
hold_ann back3
# The resigned game ends with Bob to confirm it; the rematch holds Ann's
# move.
served rematch-turn-sent \
    "game1:turn=bob,counter=3,end=2,text=<pic>2 game2:turn=bob,counter=1,end=0,text=<pic>2"
kill -CONT "$ann_pid"
wait "$ann_pid"
ran_well ann-session "$total" $?
ann_pid=""

# The heads-up display in every game: the layer counter's panel (top left)
# and the pause button (top right) drawn over the sky.
for stage in turn1 turn2 turn3; do
    "$frame_check" pixels "$work/ann-$stage.png" 24 40,20=195,141,85 300,20=202,141,81 >"$work/$stage-hud" 2>&1
    check "$stage-shows-the-hud" $? "$(cat "$work/$stage-hud")"
done
# Bob's picture (the heart) in its bubble at the foot of Ann's screen.
"$frame_check" pixels "$work/ann-bob-message2.png" 24 150,410=225,42,58 148,405=225,42,58 >"$work/message" 2>&1
check bobs-picture-shown $? "$(cat "$work/message")"

finish vexil-online-session
