#!/usr/bin/env bash
# An online game between two programs of the shipped game, each with its
# own data folders, home and settings file, on one game server, played
# through the screens only (headless, replayed touches, fixed frame rate,
# seed 1). Ann and Bob register on the account screen (a name, no
# password); the server is given a game between them, Ann's first move due,
# through its own requests. Ann opens the online games screen, taps the
# game's play button and takes her turn by touches: a tap selects a side
# block of layer 11, a tap on its end pushes it out, a tap on it hovering
# over the tower drops it on top; the picture panel's heart goes with the
# move and the game comes back to the screen under the their-turn tab.
# Bob's screen then has the game as his move; his tap on play replays
# Ann's move and he takes his turn: the layer's other side block pushed out
# and dropped on top, the middle block left holding the tower. Ann's screen
# has the game as her move again. Which blocks moved is read from the state
# file each program sent, the game's own record of the tower.
# Then the game goes on until the tower falls: Ann takes the middle block of
# layer 3 and drops it on top; Bob pushes out a side block of that layer,
# the layers above lose their footing during the push and the tower comes
# down; his tap on the results sends the move that ended the game. Ann,
# started again, watches that move replayed to the collapse and confirms the
# end with a tap on the results. Each program, started again, shows the game
# in its finished section, won on Ann's screen and lost on Bob's, with the
# same score line.
# Usage: vexil-whole-game-test.sh VEXIL DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
server_program="$3"
frame_check="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

secret="whole-game-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"

for player in ann bob; do
    server_settings "$work/$player/settings.conf"
    share_driver_shaders "$work/$player/cache"
done

run() { # name player frames replay [more options...]
    local name="$1" player="$2" frames="$3" replay="$4"
    shift 4
    HOME="$work/$player" XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" \
        XDG_CACHE_HOME="$work/$player/cache" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after "$frames" --settings "$work/$player/settings.conf" \
        --input-replay "$replay" --screenshot "$work/$name.png" "$@" >"$work/$name.out" 2>&1 </dev/null
    ran_well "$name" "$frames" $?
}

# The game on the server: its turn (a player's name), counter, message.
game() {
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT p.name, g.counter, g.end_player, g.game_text FROM games g JOIN players p ON p.id = g.turn"
                  ).fetchall()
print(" ".join("turn=%s counter=%d end=%d text=%s" % row for row in rows))
PY
}

# The tower of a program's last move, from its state file: the blocks
# (numbered from the bottom, three a layer) of layer 11 and of the layer
# on top, as "layer11=a,b top=c,...".
tower() { # player
    python3 - "$work/$1/data/vexil/Documents/LastMove.sav" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
off = 36  # state, block, position, rotation
count = struct.unpack_from("<i", d, off)[0]
off += 8 + 4 * (count + 1)
layers = {}
for b in range(54):
    y = struct.unpack_from("<f", d, off + 4)[0]
    layers.setdefault(int(round((y - 0.29) / 0.578)), []).append(b)
    off += 28
print("layer11=%s top=%s" % (",".join(map(str, layers.get(10, []))), ",".join(map(str, layers.get(18, [])))))
PY
}

# Each account made on the account screen; the online games screen comes,
# empty.
for player in ann bob; do
    register_replay "$player" >"$work/$player-registers.replay"
    run "$player-registers" "$player" 700 "$work/$player-registers.replay"
done

# The game, Ann's first move due; each account from its own device.
seed_server "account:ann:$work/ann/data/vexil/HardwareID" "account:bob:$work/bob/data/vexil/HardwareID" fresh:ann:bob
# (Each state is read once, for the test and for the message alike.)
state="$(game)"
test "$state" = "turn=ann counter=0 end=0 text="
check game-seeded $? "$state"

# From the main menu: Online (120), the message about the due game answered
# (540, 560 or 580, whichever comes first), the due game's play button
# (620); the splash, then the tower (and the opponent's move replayed).
{ tap 120 131 173; tap 540 160 272; tap 560 160 272; tap 580 160 272; } >"$work/list.replay"
{ cat "$work/list.replay"; tap 620 265 276; } >"$work/play.replay"

# Ann's turn. The first tap (1080) selects the side block of layer 11 whose
# long face shows on the left and the camera frames it; a tap on its end
# (1140) pushes it out and a tap on it over the tower (1260) drops it on
# top. The heart goes with the move once the tower has settled (tapped
# every 300 frames until the panel has come and gone; later taps meet no
# button on the screen).
{ cat "$work/play.replay"; tap 1080 105 262; tap 1140 206 257; tap 1260 161 62
  for frame in 1980 2280 2580; do tap "$frame" 222 163; done; } >"$work/ann-turn.replay"
run ann-turn ann 2900 "$work/ann-turn.replay"
state="$(game)"
test "$state" = "turn=bob counter=1 end=0 text=<pic>2"
check ann-turn-sent $? "$state"
state="$(tower ann)"
test "$state" = "layer11=30,31 top=32"
check ann-took-a-side $? "$state"

# Pixels on the screen after the turn: the their-turn card (the yellow
# nudge button), no play button.
cards() { # stage frame boxes...
    local stage="$1" frame="$2"
    shift 2
    # The reasons are read from the output on a failure only.
    "$frame_check" region "$frame" 32 "$@" >"$work/$stage.cards" 2>&1
    local status=$? said=""
    [ "$status" -eq 0 ] || said="$(grep FAILED "$work/$stage.cards" | head -3)"
    check "$stage" "$status" "$said"
}
their_turn=("266,284,4,3=223,177,75" "246,281,5,5!112,190,80")
your_turn=("246,281,5,5=112,190,80" "266,284,4,3!223,177,75")
cards ann-waits-for-bob "$work/ann-turn.png" "${their_turn[@]}"

# Bob: his move due on the screen (frame 610, on the way to its play
# button), Ann's move replayed, then his turn: a tap selects the other side
# block of layer 11 (1300), a tap on its end pushes it out (1360) and a tap
# drops it on top (1480); the heart goes with the move (2200 on).
{ cat "$work/play.replay"; tap 1300 130 322; tap 1360 206 257; tap 1480 160 62
  for frame in 2200 2500 2800; do tap "$frame" 222 163; done; } >"$work/bob-turn.replay"
run bob-turn bob 3100 "$work/bob-turn.replay" --screenshot-at "610:$work/bob-list.png"
cards bob-move-due "$work/bob-list.png" "${your_turn[@]}"
state="$(game)"
test "$state" = "turn=ann counter=2 end=0 text=<pic>2"
check bob-turn-sent $? "$state"
state="$(tower bob)"
test "$state" = "layer11=31 top=30,32"
check bob-took-the-other-side $? "$state"
cards bob-waits-for-ann "$work/bob-turn.png" "${their_turn[@]}"


# The game's record on the server: whose turn (-1 once the end is
# confirmed), who ended it (the player it waits on to confirm, 0 while it
# goes on) and the move counter.
record() {
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT g.turn, COALESCE(p.name, '-'), g.counter FROM games g LEFT JOIN players p ON p.id = g.end_player"
                  ).fetchall()
print(" ".join("turn=%d confirms=%s counter=%d" % row for row in rows))
PY
}

# Ann's third turn, from the camera that ends Bob's replayed move: a tap
# (1300) selects the side block of layer 3 whose long face shows on the
# left and the camera frames it; a tap on the next block end along the
# layer (1360) selects its middle block, a tap on that end (1420) pushes it
# out and a tap drops it on top (1560).
{ cat "$work/play.replay"; tap 1300 100 458; tap 1360 233 250; tap 1420 207 257; tap 1560 161 62
  for frame in 2280 2580 2880; do tap "$frame" 222 163; done; } >"$work/ann-takes-middle.replay"
# Ann's screen has the game as her move again (frame 610).
run ann-takes-middle ann 3200 "$work/ann-takes-middle.replay" --screenshot-at "610:$work/ann-list.png"
cards ann-move-due "$work/ann-list.png" "${your_turn[@]}"
state="$(game)"
test "$state" = "turn=bob counter=3 end=0 text=<pic>2"
check ann-took-a-middle-sent $? "$state"
layer3="$(python3 - "$work/ann/data/vexil/Documents/LastMove.sav" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
off = 36
count = struct.unpack_from("<i", d, off)[0]
off += 8 + 4 * (count + 1)
print(",".join(str(b) for b in range(54) if int(round((struct.unpack_from("<f", d, off + 28 * b + 4)[0] - 0.29) / 0.578)) == 2))
PY
)"
test "$layer3" = "6,8"
check ann-took-the-middle-of-layer-3 $? "layer 3 holds blocks $layer3"

# Bob fells the tower: the same first tap selects a side block of layer 3
# (1300); taps on its end push it out, each aimed where the end has gone
# (1360 to 1720). The layers above tilt off the remaining side block and
# the tower falls during the push; a tap on the results (2000, again at
# 2150 should they come late) sends the move that ended the game, to be
# confirmed by Ann.
{ cat "$work/play.replay"; tap 1300 100 458
  x=207; for frame in 1360 1390 1420 1450 1480 1510 1540; do tap "$frame" "$x" 262; x=$((x - 8)); done
  x=151; for frame in 1570 1600 1630 1660 1690 1720; do tap "$frame" "$x" 266; x=$((x - 8)); done
  tap 2000 161 120; tap 2150 161 120; } >"$work/bob-fells.replay"
run bob-fells bob 2450 "$work/bob-fells.replay"
state="$(record)"
test "$state" = "turn=1 confirms=ann counter=4"
check bob-felled-the-tower $? "the server's record after Bob's push and his tap on the results: $state"

# Ann: the game due, Bob's move replayed to the collapse and the results;
# her tap on them (1600 on) confirms the end.
{ cat "$work/play.replay"; tap 1600 161 120; tap 1700 161 120; tap 1800 161 120; } >"$work/ann-confirms.replay"
run ann-confirms ann 2000 "$work/ann-confirms.replay"
state="$(record)"
test "$state" = "turn=-1 confirms=ann counter=4"
check ann-confirmed-the-end $? "the server's record after Ann's tap on the results: $state"

# Each program started again: no game in play ("No games yet") and the
# game in the finished section; the result differs (won, lost), the score
# line is the same on both.
run ann-finished ann 610 "$work/list.replay"
run bob-finished bob 610 "$work/list.replay"
for player in ann bob; do
    cards "$player-sees-it-finished" "$work/$player-finished.png" "75,100,20,10=232,221,202" "272,296,4,4=112,190,80"
done
"$frame_check" differ "$work/ann-finished.png" "$work/bob-finished.png" 38,304,60,12\<2 38,252,70,16\>8 >"$work/finished-differ" 2>&1
check_said same-score-line-other-result $? "" "$work/finished-differ"

finish vexil-whole-game
