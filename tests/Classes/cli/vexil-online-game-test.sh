#!/usr/bin/env bash
# An online game between two headless players, each with its own data
# folders and settings file, through one game server: Bob registers; Ann
# signs in, finds Bob and plays a turn, which creates the game on the
# server with her move (and a push for Bob); the server is restarted; Bob
# polls, loads the game and sees Ann's move replayed (screenshot), then
# plays his turn; Ann loads the game and sees Bob's move replayed. Before
# that, a server that never answers Bob's load leaves him with a failed
# load and no state file. The
# online screens stand in a test component of the observer level
# (OnlineTurnRound); the turns are the scripted player's.
# Ann's move on Bob's screen is checked on pixels: as the replay starts,
# the block that Ann moved stands in its place in the tower, marked; while
# it is carried over the top and once it is set down there, the top of the
# tower differs.
# Usage: vexil-online-game-test.sh VEXIL DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
server_program="$3"
frame_check="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

secret="online-test-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT

start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"

for player in ann bob; do
    server_settings "$work/$player/settings.conf"
    share_driver_shaders "$work/$player/cache"
done
: >"$work/none.replay"

play() { # run-name player step quit-after [more options...]
    local name="$1" player="$2" step="$3" quit="$4"
    shift 4
    env XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" \
        XDG_CACHE_HOME="$work/$player/cache" VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_ONLINE=turn \
        VEXIL_ONLINE_ACCOUNT="$player" VEXIL_ONLINE_STEP="$step" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --quit-after "$quit" --settings "$work/$player/settings.conf" \
        --input-replay "$work/none.replay" "$@" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-no-exception" $? "$(grep -A3 Exception "$work/$name" | head -8)"
}

# The "online" line of a run whose step is the given one, as KEY=VALUE words.
online() { # run-name step
    python3 - "$work/$1" "$2" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "online"')]
found = [r for r in rows if r["step"] == sys.argv[2]]
if not found:
    print("missing: steps %s" % [r["step"] for r in rows])
else:
    r = found[-1]
    print(" ".join("%s=%s" % (k, r[k]) for k in ("state", "code", "game", "counter", "list0", "list1", "list2", "stateFile")))
PY
}

play bob-registers bob register 900 --resolution 64x64
check bob-registered "$(grep -c '"step": "registered"' "$work/bob-registers" | grep -qx 1; echo $?)" \
    "$(grep '"observation": "online"' "$work/bob-registers" | tail -3)"

# Ann's turn creates the game with her move: it waits in her list 1.
VEXIL_SCRIPTED_TURNS=1 play ann-creates ann "create bob" 3000 --resolution 64x64
created="$(online ann-creates sent)"
game="$(sed -n 's/.* game=\([0-9]*\) .*/\1/p' <<<"$created")"
[ -n "$game" ] && [[ "$created" == "state=16 code=0 game=$game counter=1 list0= list1=$game list2= "* ]]
check ann-created "$?" "$created"

# The server keeps a push for Bob: the turn kind, the separator, the game.
python3 - "$work/games.db" "$game" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT custom FROM pushes").fetchall()
sys.exit(0 if rows == [("turn\n" + sys.argv[2],)] else print(rows) or 1)
PY
check push-recorded $? "the pushes stored"

# A restart between the turns loses nothing.
stop_game_server
start_game_server "127.0.0.1:$port"
check server-restart $? "$(cat "$work/server-out" "$work/server-err")"

# A server that takes Bob's load and never answers it: after the request
# time-out (30 s of game time) Bob's load fails with code 5, his state
# file not written, nothing replayed.
stop_game_server
start_game_server "127.0.0.1:$port" --fault game/load=nothing
check server-holds-loads $? "$(cat "$work/server-out" "$work/server-err")"
play bob-unanswered bob watch 2200 --resolution 64x64
unanswered="$(online bob-unanswered loadFailed)"
[[ "$(online bob-unanswered polled)" == *" list0=$game list1= list2= "* &&
    "$unanswered" == "state=0 code=5 game=-1 counter=0 list0=$game list1= list2= stateFile=-1" ]]
check bob-load-unanswered $? "$(grep '"observation": "online"' "$work/bob-unanswered" | tail -4)"
stop_game_server
start_game_server "127.0.0.1:$port"
check server-answers-again $? "$(cat "$work/server-out" "$work/server-err")"

# Ann's move replayed on Bob's screen (160 x 240): as the replay starts
# (frame 56) the block she moved is marked, near white, in its place on the
# tower's left face; at frame 200 it is carried over the top, and once the
# replay is over it lies on the top: the top differs from the carried
# block's frame.
for frame in 56 200; do
    play "bob-replay-$frame" bob watch "$frame" --resolution 160x240 --screenshot "$work/bob-replay-$frame.png"
done
"$frame_check" pixels "$work/bob-replay-56.png" 40 48,130=255,255,255 52,128=255,255,255 >"$work/in-place" 2>&1
check_said anns-block-in-place $? "" "$work/in-place"

# Bob's poll finds the game in his list 0; its state replaces his state
# file; Ann's move is replayed.
play bob-watches bob watch 3000 --resolution 160x240 --screenshot "$work/bob-sees-ann.png"
watched="$(online bob-watches replayed)"
[[ "$(online bob-watches polled)" == *" list0=$game list1= list2= "* ]]
check bob-polled $? "$(online bob-watches polled)"
[[ "$watched" == *" counter=1 "* && "$watched" != *"stateFile=-1"* ]]
check bob-replayed $? "$watched"
"$frame_check" differ "$work/bob-sees-ann.png" "$work/bob-replay-200.png" "40,45,80,20>25" >"$work/set-down" 2>&1
check_said anns-block-set-down $? "" "$work/set-down"
# The state Bob replayed is the one Ann's turn saved and sent.
snapshot() { echo "$work/$1/data/vexil/Documents/LastMove.sav"; }
cmp -s "$(snapshot ann)" "$(snapshot bob)"
check bob-has-anns-state $? "the state files differ"

# Bob plays: his turn goes to the server and the game to his list 1.
VEXIL_SCRIPTED_TURNS=1 play bob-answers bob answer 3000 --resolution 64x64
answered="$(online bob-answers sent)"
[[ "$answered" == "state=16 code=0 game=$game counter=2 list0= list1=$game "* ]]
check bob-answered $? "$answered"

# Ann sees Bob's move.
play ann-watches ann watch 3000 --resolution 64x64
seen="$(online ann-watches replayed)"
[[ "$(online ann-watches polled)" == *" list0=$game list1= "* && "$seen" == *" counter=2 "* ]]
check ann-sees-bob $? "$(online ann-watches polled) / $seen"
cmp -s "$(snapshot ann)" "$(snapshot bob)"
check ann-has-bobs-state $? "the state files differ"

finish vexil-online-game
