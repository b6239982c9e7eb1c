#!/usr/bin/env bash
# Finding an opponent as two players meet it, headless, by their own
# replayed input on the shipped game, against a game server of the test's
# own. Each player has its own folders and its own local game centre: Bob
# is the game-centre player G:8, Ann is G:7 with two game-centre friends,
# Bob and Nina (who does not play).
# - Bob registers "bob" on the account screen; signed in, his device links
#   its game-centre identity to the account.
# - Ann registers "tester" the same way, and from the online games screen
#   the new-game panel's "Recent opponents" opens the opponent picker: the
#   recent tab is empty, the game-centre tab is there (two friends) and,
#   tapped, asks the server which friends play and their names: one row,
#   Bob's, with his game-centre alias under it (on pixels).
# - The server restarts. Ann signs in again from the main menu, goes the
#   same way to Bob's row and taps its play button: the server knows Bob,
#   and the game level loads for the new game against him (on pixels). Bob
#   signs in again from the main menu and reaches his online games screen.
#   The server still holds the two accounts, each with its identity.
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
    printf 'async_host_root = http://127.0.0.1:%s/\nsigning_secret = %s\nreachability = reachable\ngame_centre_file = %s\n' \
        "$port" "$secret" "$work/$player/centre.json" >"$work/$player/settings.conf"
done

run() { # name player frames replay
    local name="$1" player="$2" frames="$3" replay="$4"
    XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" XDG_CACHE_HOME="$work/$player/cache" \
        "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" \
        --settings "$work/$player/settings.conf" --input-replay "$replay" --screenshot "$work/$name.png" \
        >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

tap() { # frame x y
    printf '%d touch down 0 %d %d\n%d touch up 0 %d %d\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
}

# At 320 x 480, as on the account screen's own run: the welcome notice's
# OK (frame 100), the menu's online button (120), the social network's
# offer declined (440), the name typed (460), the second text typed (480),
# confirm (500); the online games screen stands from frame 760.
register() { # name
    tap 100 160 272
    tap 120 131 173
    tap 440 80 273
    tap 460 157 208
    printf '470 text %s\n471 keyboard done\n' "$1"
    tap 480 157 276
    printf '490 text %s-words\n491 keyboard done\n' "$1"
    tap 500 160 331
}
# From the online games screen (frame F): its new-game button, the panel's
# "Recent opponents", the picker's game-centre tab.
to_friends() { # F
    tap "$1" 272 37
    tap $(($1 + 80)) 160 247
    tap $(($1 + 160)) 247 90
}

register bob >"$work/bob.replay"
run bob-registers bob 900 "$work/bob.replay"

{
    register tester
    to_friends 780
} >"$work/ann.replay"
run ann-picks ann 1020 "$work/ann.replay"

# The picker's game-centre tab on pixels: Bob's row, his name and his
# alias drawn on the panel, the green play button beside them and the
# black rule across the row under them; no second row (Nina does not
# play).
row=("234,226,10,6=97,173,72" "38,200,30,16!236,225,197" "38,236,90,10!236,225,197" "64,249,188,2=0,0,0"
    "38,272,240,20=236,227,199")
"$frame_check" region "$work/ann-picks.png" 24 "${row[@]}" >/dev/null
check friend-row $? "$("$frame_check" region "$work/ann-picks.png" 24 "${row[@]}" 2>&1 | grep FAILED)"

accounts() { # the server's players as NAME=GAME-CENTRE-ID, by id
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT name, gc_id FROM players ORDER BY id").fetchall()
print(" ".join("%s=%s" % row for row in rows))
PY
}
test "$(accounts)" = "bob=G:8 tester=G:7"
check accounts-linked $? "$(accounts)"

# A restart of the server between the look-up and the game.
stop_game_server
start_game_server "127.0.0.1:$port"
check server-restart $? "$(cat "$work/server-out" "$work/server-err")"

# Ann signs in from the main menu (frame 120; the online games screen
# stands from frame 420), goes to Bob's row and taps its play button: the
# game level, not the picker, is on the last frame.
{
    tap 120 131 173
    to_friends 440
    tap 680 258 216
} >"$work/ann-again.replay"
run ann-plays ann 900 "$work/ann-again.replay"
"$frame_check" differ "$work/ann-plays.png" "$work/ann-picks.png" "0,0,320,60>20" "100,100,120,300>20" >/dev/null
check game-started $? "$("$frame_check" differ "$work/ann-plays.png" "$work/ann-picks.png" "0,0,320,60>20" \
    "100,100,120,300>20" 2>&1 | tail -3)"

# Bob signs in again after the restart and has his online games screen as
# he left it.
tap 120 131 173 >"$work/bob-again.replay"
run bob-again bob 420 "$work/bob-again.replay"
"$frame_check" differ "$work/bob-again.png" "$work/bob-registers.png" "0,80,320,400<3" >/dev/null
check bob-signed-in-again $? "$("$frame_check" differ "$work/bob-again.png" "$work/bob-registers.png" "0,80,320,400<3" \
    2>&1 | tail -3)"
test "$(accounts)" = "bob=G:8 tester=G:7"
check accounts-kept $? "$(accounts)"

finish vexil-online-picker
