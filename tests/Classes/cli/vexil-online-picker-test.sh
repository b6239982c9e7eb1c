#!/usr/bin/env bash
# Finding an opponent as two players meet it, headless, by their own
# replayed input on the shipped game, against a game server of the test's
# own. Each player has its own folders and its own local game centre: Bob
# is the game-centre player G:8, Ann is G:7 with two game-centre friends,
# Bob and Nina (who does not play).
# - Bob types his name "bob" on the settings' names page, then taps Online
#   on the main menu (with a name of his own he does not play under the
#   game centre's alias); the server makes the account at his first
#   sign-in, and his device links its game-centre identity to it.
# - Ann does the same as "tester"; from the online games screen the
#   new-game panel's "Recent opponents" opens the opponent picker, whose
#   game-centre tab (two friends) asks the server which friends play and
#   their names; she taps the play button of Bob's row, plays her first
#   move and sends it with a picture: the game is made on the server and
#   her online games screen lists it, waiting for Bob (on pixels).
# - The server restarts. Bob signs in from the main menu and his online
#   games screen, after its poll, has Ann's game, his move (on pixels).
#   Ann signs in again and her picker's game-centre tab shows Bob's row:
#   his name, his alias, the play button, the rule under the row (on
#   pixels). The server still holds the two accounts with their identities.
# - Zed, signed in to the game centre as G:10 and without a name of his
#   own, taps Online: he plays under the game centre's alias, marked as
#   such ("gc:Zed"), the account the server makes at his first sign-in.
# Usage: vexil-online-picker-test.sh VEXIL FRAME_CHECK DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
frame_check="$2"
data="$3"
server_program="$4"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT

secret="picker-test-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"

# The local game centres: a file each, whose local player is signed in at
# start.
mkdir -p "$work/ann" "$work/bob"
cat >"$work/ann/centre.json" <<'CENTRE'
{ "localPlayer": "G:7",
  "players": [ { "id": "G:7", "alias": "Tess", "friends": ["G:8", "G:9"] },
               { "id": "G:8", "alias": "Bobby" }, { "id": "G:9", "alias": "Nina" } ],
  "boards": {} }
CENTRE
cat >"$work/bob/centre.json" <<'CENTRE'
{ "localPlayer": "G:8",
  "players": [ { "id": "G:8", "alias": "Bobby", "friends": ["G:7"] }, { "id": "G:7", "alias": "Tess" } ],
  "boards": {} }
CENTRE
for player in ann bob; do
    server_settings "$work/$player/settings.conf"
    echo "game_centre_file = $work/$player/centre.json" >>"$work/$player/settings.conf"
done

run() { # name player frames replay
    local name="$1" player="$2" frames="$3" replay="$4"
    share_driver_shaders "$work/$player/cache"
    XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" XDG_CACHE_HOME="$work/$player/cache" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" \
        --settings "$work/$player/settings.conf" --input-replay "$replay" --screenshot "$work/$name.png" \
        >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

tap() { # frame x y
    printf '%d touch down 0 %d %d\n%d touch up 0 %d %d\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
}

# From the online games screen (frame F): its new-game button, the panel's
# "Recent opponents", the picker's game-centre tab.
to_friends() { # F
    tap "$1" 272 37
    tap $(($1 + 80)) 160 247
    tap $(($1 + 160)) 247 90
}

accounts() { # the server's players as NAME=GAME-CENTRE-ID, by id
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT name, gc_id FROM players ORDER BY id").fetchall()
print(" ".join("%s=%s" % row for row in rows))
PY
}

# At 320 x 480: the welcome notice's OK (frame 100), the menu's settings
# button (120), the names page (200), the name field (280) and the name
# typed (290), back to the settings (320) and to the menu (400), its
# online button (500); the online games screen stands from frame 820.
# The name is in the profile before Online is tapped, so the game centre's
# alias is never taken for it, however soon the game centre answers.
sign_up() { # name
    tap 100 160 272
    tap 120 155 448
    tap 200 160 227
    tap 280 130 190
    printf '290 text %s\n291 keyboard done\n' "$1"
    tap 320 29 455
    tap 400 29 455
    tap 500 131 173
}
sign_up bob >"$work/bob.replay"
run bob-signs-up bob 840 "$work/bob.replay"
test "$(accounts)" = "bob=G:8"
check bob-linked $? "$(accounts)"

# Ann signs up the same way, opens the picker (820), taps Bob's row's
# play button (1080) and plays her first move in the game level: a tap
# selects the middle block of a layer (1540), a tap on its end pushes it
# out (1600), a tap on it hovering over the tower drops it on top (1720).
# The tower settles (once its wobble has died down, a few seconds of game
# time), then the message panel's heart goes with the move (tapped every
# 300 frames until the panel has come and gone; a tap there on the online
# games screen that follows meets no button). The game is made on the
# server with her move, and the online games screen lists it, waiting for
# Bob, some 600 frames after the last tap.
{
    sign_up tester
    to_friends 820
    tap 1080 258 216
    tap 1540 105 262
    tap 1600 206 257
    tap 1720 161 62
    for frame in $(seq 2440 300 3340); do tap "$frame" 222 163; done
} >"$work/ann.replay"
run ann-plays ann 3940 "$work/ann.replay"

games() { # the server's games as FIRST-SECOND:TURN
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    "SELECT a.name, b.name, g.turn FROM games g JOIN players a ON a.id = g.player1 JOIN players b ON b.id = g.player2"
).fetchall()
print(" ".join("%s-%s:%s" % row for row in rows))
PY
}
test "$(accounts)" = "bob=G:8 tester=G:7"
check accounts-linked $? "$(accounts)"
test "$(games)" = "tester-bob:1"
check game-made $? "$(games)"
# The card of the game waiting for Bob on Ann's online games screen: the
# red heading of the opponents' moves, Bob's name, the yellow nudge button
# and the rule under the card.
card=("140,195,10,4=180,57,47" "38,246,30,16!236,225,197" "250,281,18,3=223,177,75" "60,310,150,1=0,0,0")
"$frame_check" region "$work/ann-plays.png" 32 "${card[@]}" >/dev/null
check game-listed $? "$("$frame_check" region "$work/ann-plays.png" 32 "${card[@]}" 2>&1 | grep FAILED)"

# A restart of the server; then Bob signs in from the main menu (frame
# 120): his online games screen, after its poll, has Ann's game, his move
# (the message that says so answered at 540, 560 or 580, whichever comes
# first): its red heading, her name, the green play button and the rule.
stop_game_server
start_game_server "127.0.0.1:$port"
check server-restart $? "$(cat "$work/server-out" "$work/server-err")"
{
    tap 120 131 173
    tap 540 160 272
    tap 560 160 272
    tap 580 160 272
} >"$work/again.replay"
run bob-sees bob 620 "$work/again.replay"
card=("190,198,20,4=174,55,45" "38,246,46,16!236,225,197" "270,280,10,4=112,190,80" "60,310,150,1=0,0,0")
"$frame_check" region "$work/bob-sees.png" 32 "${card[@]}" >/dev/null
check game-seen $? "$("$frame_check" region "$work/bob-sees.png" 32 "${card[@]}" 2>&1 | grep FAILED)"

# Ann signs in again (frame 120) and goes back to the picker's game-centre
# tab from her online games screen (440): Bob's row, his name and his
# alias drawn on the panel, the green play button beside them and the
# black rule across the row under them; no second row (Nina does not
# play).
{
    tap 120 131 173
    to_friends 440
} >"$work/ann-again.replay"
run ann-picks ann 680 "$work/ann-again.replay"
row=("234,226,10,6=97,173,72" "38,200,30,16!236,225,197" "38,236,90,10!236,225,197" "64,249,188,2=0,0,0"
    "38,272,240,20=236,227,199")
"$frame_check" region "$work/ann-picks.png" 24 "${row[@]}" >/dev/null
check friend-row $? "$("$frame_check" region "$work/ann-picks.png" 24 "${row[@]}" 2>&1 | grep FAILED)"
test "$(accounts)" = "bob=G:8 tester=G:7"
check accounts-kept $? "$(accounts)"

# Zed: the welcome notice's OK (frame 100), Online (120). The menu takes
# no tap while the game centre's sign-in notice is up, and the alias is
# loaded with the sign-in's answer, so it is there at the tap however
# slowly the run goes.
mkdir -p "$work/zed"
printf '{ "localPlayer": "G:10", "players": [ { "id": "G:10", "alias": "Zed" } ], "boards": {} }\n' \
    >"$work/zed/centre.json"
sed "s|$work/ann/centre.json|$work/zed/centre.json|" "$work/ann/settings.conf" >"$work/zed/settings.conf"
{
    tap 100 160 272
    tap 120 131 173
} >"$work/zed.replay"
run zed-signs-in zed 460 "$work/zed.replay"
test "$(accounts)" = "bob=G:8 tester=G:7 gc:Zed=G:10"
check alias-adopted $? "$(accounts)"

finish vexil-online-picker
