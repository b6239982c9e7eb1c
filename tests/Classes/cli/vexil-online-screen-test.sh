#!/usr/bin/env bash
# The online games screen of the shipped game, headless, by the player's own
# replayed taps, against a game server of the test's own that holds three
# games of Ann's: one whose move is hers (Bob's, made by a player run of
# his), one waiting for Carl and one finished. Ann taps through the main
# menu's online button to the screen: her game with a move due in the first
# section (a message says Bob has a move for her), the others below it
# (the list dragged up); her tap on the due game's play button loads it and
# play starts on the tower: Bob's move replays, then she plays her turn by
# touches (a loose block selected, pulled out, dropped on top, a picture
# sent with the move) and the game comes back to the screen, now under the
# their-turn tab; the server has her move, although it was restarted with
# its sessions gone while she played (her program signs in again by
# itself). The push Bob's move sent her is fetched from the server into her
# push inbox and delivered. Accounts are made by player runs (Ann's profile
# keeps her name); the server is seeded through its own
# requests.
# Usage: vexil-online-screen-test.sh VEXIL DATA_FOLDER OBSERVER_DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
observer_data="$3"
server_program="$4"
frame_check="$5"
here="$(dirname "$0")"
. "$here/checks.sh"
. "$here/../../support/own-process-group.sh"

secret="online-screen-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
ann_pid=""
stop_ann() { [ -n "$ann_pid" ] && kill -CONT "$ann_pid" 2>/dev/null && kill "$ann_pid" 2>/dev/null; }
trap 'stop_ann; stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"
: >"$work/none.replay"

folders() { # player: the environment of the player's own folders
    share_driver_shaders "$work/$1/cache"
    echo "XDG_CONFIG_HOME=$work/$1/config XDG_DATA_HOME=$work/$1/data XDG_CACHE_HOME=$work/$1/cache"
}

for player in ann bob; do
    server_settings "$work/$player/settings.conf"
done
# Ann's pushes come from the same server.
printf 'pns_host_root = http://127.0.0.1:%s/\n' "$port" >>"$work/ann/settings.conf"

observed() { # run-name player step quit-after [environment...]: a player run of the observer level
    local name="$1" player="$2" step="$3" quit="$4"
    shift 4
    # shellcheck disable=SC2046
    env $(folders "$player") VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_ONLINE=turn VEXIL_ONLINE_ACCOUNT="$player" \
        VEXIL_ONLINE_STEP="$step" "$@" "$vexil" --data "$observer_data" --headless --draw-screenshots-only \
        --fixed-fps 60 \
        --quit-after "$quit" --settings "$work/$player/settings.conf" --input-replay "$work/none.replay" \
        --resolution 64x64 >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
}

# The accounts; Bob's turn makes the game with his move, waiting for Ann.
observed ann-registers ann register 900
observed bob-registers bob register 900
observed bob-moves bob "create ann" 3000 VEXIL_SCRIPTED_TURNS=1
grep -q '"step": "sent", "state": 16, "code": 0' "$work/bob-moves"
check bob-moved $? "$(grep '"observation": "online"' "$work/bob-moves" | tail -3)"

# Carl, a game of Ann's waiting for him and one she has finished.
seed_server "account:ann:$work/ann/data/vexil/HardwareID" account:carl waiting:ann:carl finished:ann:carl

# Ann's runs of the shipped game, each from the folders as seeded.
cp -a "$work/ann" "$work/ann-seeded"
shipped_start() { # name frames replay [player options...]: the run in the background (ann_pid)
    local name="$1" frames="$2" replay="$3"
    shift 3
    rm -rf "$work/ann"
    cp -a "$work/ann-seeded" "$work/ann"
    # A run that stops itself (--stop-at) stands in a process group of its
    # own, where it is not hung up.
    # shellcheck disable=SC2046
    start_in_own_group ann_pid env $(folders ann) "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$frames" --settings "$work/ann/settings.conf" --input-replay "$replay" \
        --screenshot "$work/$name.png" "$@" >"$work/$name.out" 2>&1 </dev/null
}
shipped_end() { # name frames
    wait "$ann_pid"
    local status=$?
    ann_pid=""
    ran_well "$1" "$2" $status
}
shipped() { # name frames replay [player options...]
    shipped_start "$@"
    shipped_end "$1" "$2"
}

# The welcome notice's OK (frame 100), the main menu's online button (120):
# the sign-in, then the screen with the message about Bob's move and the
# notice of the push his move sent (OK at 540, 560 and 580, whichever comes
# first; a tap with no box lands on no button). A slow drag from frame 620
# moves the list up by 300 pixels to the finished game; the play tap (620)
# opens the due game.
{ tap 100 160 272; tap 120 142 171; tap 540 160 272; tap 560 160 272; tap 580 160 272; } >"$work/list.replay"
{ cat "$work/list.replay"
  echo "620 touch down 0 160 420"
  for i in $(seq 1 15); do echo "$((620 + i)) touch move 0 160 $((420 - 20 * i))"; done
  echo "650 touch up 0 160 120"; } >"$work/scroll.replay"
{ cat "$work/list.replay"; tap 620 265 276; } >"$work/play.replay"
# Ann's turn on the tower that Bob's move left (the camera standing from
# frame 1250 on, points of the 320 x 480 view): a tap on the end of a loose
# side block of layer 10 selects it; held and drawn to the left it slides
# half out, a second pull towards the viewer brings it out and it rises
# over the tower; a tap on it drops it on top. The tower settles and the
# picture panel opens: the smiley goes with the move (tapped twice, the
# second lands on the online screen where no button is), and the game
# comes back to the online screen.
drag() { # frame x0 y0 x1 y1 steps held: down, 12 frames still, moved in steps, held, up
    python3 - "$@" <<'PY'
import sys
f, x0, y0, x1, y1, n, held = (float(a) for a in sys.argv[1:])
f, n = int(f), int(n)
print("%d touch down 0 %.1f %.1f" % (f, x0, y0))
for i in range(1, n + 1):
    print("%d touch move 0 %.1f %.1f" % (f + 12 + i, x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n))
print("%d touch up 0 %.1f %.1f" % (f + 12 + n + int(held), x1, y1))
PY
}
{ cat "$work/play.replay"; tap 1250 147 336; drag 1330 112.5 256.2 10 288 40 18; drag 1500 46.8 278 15 420 40 30
  tap 1700 160 60; tap 2450 97 163; tap 2550 97 163; } >"$work/turn.replay"

# The list with the message box over it at frame 530, the list at 610,
# then dragged.
shipped scrolled 720 "$work/scroll.replay" --screenshot-at "530:$work/message.png" \
    --screenshot-at "610:$work/list.png"
# The run fetched the push of Bob's move from the server into Ann's inbox,
# and it was delivered (the inbox is empty again).
python3 - "$work/games.db" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT custom, delivered FROM pushes").fetchall()
sys.exit(0 if rows and all(d == 1 for _, d in rows) else print(rows) or 1)
PY
check push-fetched $? "the pushes stored"
inbox="$work/ann/data/vexil/Documents/PushInbox"
[ -d "$inbox" ] && [ -z "$(ls -A "$inbox")" ]
check push-delivered $? "$(ls -A "$inbox" 2>&1)"
# One run opens the due game (frame 1000) and plays her turn, with the
# server restarted under her and its sessions gone (as when they expire):
# her run is held once the game is open (frame 1250), the server stopped,
# its sessions deleted and the server started again on its port. When her
# move is refused for want of a session, her program signs in again by
# itself and sends the move again.
shipped_start turn 2900 "$work/turn.replay" --screenshot-at "1000:$work/play.png" \
    --screenshot-at "1250:$work/turn-opened.png" --stop-at 1250
stopped_itself "$ann_pid" && [ -e "$work/turn-opened.png" ]
check turn-opened $? "Ann's run ended before her game opened: $(tail -5 "$work/turn.out")"
stop_game_server
python3 -c 'import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); db.execute("DELETE FROM sessions"); db.commit()' \
    "$work/games.db"
check sessions-deleted $? "the sessions table"
start_game_server "127.0.0.1:$port"
check server-restart $? "$(tail -5 "$work/server-err")"
kill -CONT "$ann_pid"
shipped_end turn 2900
# Her program made a new session after the restart.
python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT COUNT(*) FROM sessions s JOIN players p ON p.id = s.player WHERE p.name = 'ann'").fetchone()
sys.exit(0 if rows[0] >= 1 else 1)
PY
check signed-in-again $? "no session of Ann's after the restart: $(grep -i 'session\|sign' "$work/turn.out" | tail -5)"

# Pixels: the message box over the list (its OK button); the due game's
# card (its play button, its add-rival button) in the first section under
# its tab; after the drag the their-turn card (nudge button) and the
# finished card (its rematch button) under the third tab.
"$frame_check" differ "$work/message.png" "$work/list.png" "130,258,60,28>20" >/dev/null
check message-shown $? "$("$frame_check" differ "$work/message.png" "$work/list.png" "130,258,60,28>20" 2>&1 | tail -2)"
cards() { # stage frame boxes...
    local stage="$1" frame="$2"
    shift 2
    "$frame_check" region "$frame" 32 "$@" >/dev/null
    check "$stage" $? "$("$frame_check" region "$frame" 32 "$@" 2>&1 | grep FAILED | head -3)"
}
cards your-turn-card "$work/list.png" "246,281,5,5=112,190,80" "44,304,4,3=96,153,210" \
    "58,195,4,3=162,51,42" "100,268,4,4=238,228,202"
# The title pictures' soft edges over the list's top, blended once (drawn
# twice they came out darker by 9 to 13 levels).
"$frame_check" region "$work/list.png" 4 "52,39,1,1=72,48,26" "66,32,1,1=67,44,22" "192,36,2,1=74,49,26" >/dev/null
check titles-blended-once $? "$("$frame_check" region "$work/list.png" 4 "52,39,1,1=72,48,26" "66,32,1,1=67,44,22" \
    "192,36,2,1=74,49,26" 2>&1 | grep FAILED | head -3)"
cards other-cards "$work/scrolled.png" "250,208,4,4=232,200,128" "88,371,4,3=179,56,47" \
    "248,467,4,6=112,190,80"
# Play: the tower level's heads-up display and tower, not the list.
"$frame_check" differ "$work/play.png" "$work/list.png" "0,0,320,60>20" "100,100,120,300>20" >/dev/null
check due-game-opened $? "$("$frame_check" differ "$work/play.png" "$work/list.png" "0,0,320,60>20" \
    "100,100,120,300>20" 2>&1 | tail -3)"

# Ann's move reached the server: the game waits for Bob, its second move
# made, with the smiley as its message.
python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
ids = dict(db.execute("SELECT name, id FROM players"))
rows = db.execute("SELECT turn, counter, game_text FROM games WHERE player1 = ? AND player2 = ?",
                  (ids["bob"], ids["ann"])).fetchall()
sys.exit(0 if rows == [(ids["bob"], 2, "<pic>0")] else print(rows) or 1)
PY
check turn-sent $? "the game of Bob and Ann on the server"
# Back on the screen: no game with a move due (no play button), both
# games under the their-turn tab at the top (two nudge buttons).
cards turn-back-on-screen "$work/turn.png" "246,281,5,5!112,190,80" "58,195,4,3!162,51,42" \
    "146,199,5,3=174,55,46" "266,284,4,3=223,177,75" "266,356,4,3=223,177,75"


finish vexil-online-screen
