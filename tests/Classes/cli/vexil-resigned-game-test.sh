#!/usr/bin/env bash
# A game the opponent resigned, through the shipped game (headless, 320 x
# 480, replayed touches, fixed frame rate, seed 1) on one game server. Ann
# and Bob register on the account screen and the server is given a game
# between them, Ann's first move due. Bob resigns it from his online games
# screen: its question stands inside its box, clear of the buttons, and the
# server ends the game for Ann to confirm. Ann opens it from her list: the
# play field shows the game's end (the online results, "You won"), not her
# turn, "You won" alone (nothing was played); Escape there changes nothing,
# her tap (doubled) confirms the end on the server and brings her back to
# the screen, where the notice that the game is over stands clear of the
# empty list's hint.
# Usage: vexil-resigned-game-test.sh VEXIL DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
server_program="$3"
frame_check="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

secret="resigned-game-secret"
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
    env HOME="$work/$player" XDG_CONFIG_HOME="$work/$player/config" XDG_DATA_HOME="$work/$player/data" \
        XDG_CACHE_HOME="$work/$player/cache" "$vexil" --data "$data" --headless \
        --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" --settings "$work/$player/settings.conf" \
        --input-replay "$replay" "$@" >"$work/$name.out" 2>&1 </dev/null
    ran_well "$name" "$frames" $?
}

# The game on the server: whose turn ("-" once confirmed), who ends it.
game() {
    python3 - "$work/games.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT g.id, COALESCE(p.name, '-'), COALESCE(e.name, '-') FROM games g"
                  " LEFT JOIN players p ON p.id = g.turn LEFT JOIN players e ON e.id = g.end_player"
                  " ORDER BY g.id").fetchall()
print(" ".join("game%d:turn=%s,end=%s" % row for row in rows))
PY
}
served() { # stage expected
    local now
    now="$(game)"
    test "$now" = "$2"
    check "$1" $? "the server holds: $now"
}

# Each account made on the account screen.
for player in ann bob; do
    register_replay "$player" >"$work/$player-registers.replay"
    run "$player-registers" "$player" 700 "$work/$player-registers.replay"
done
seed_server "account:ann:$work/ann/data/vexil/HardwareID" "account:bob:$work/bob/data/vexil/HardwareID" fresh:ann:bob

# Bob: Online (120), the their-turn section's edit button (300), the row's
# resign button (800), yes (950); the run goes on while the request is
# answered.
{ tap 120 131 173; tap 300 284 216; tap 800 54 274; tap 950 230 274; } >"$work/bob-resigns.replay"
run bob-resigns bob 2000 "$work/bob-resigns.replay" --screenshot-at "920:$work/resign-asked.png"
served bob-resigned "game1:turn=ann,end=ann"
# The question on one line above the buttons: between them, where a second
# line fell behind them, the box is bare.
# Pixels of a kind in a rectangle of a frame: dark (a channel sum under
# 300), white (every channel over 235: the results' letters), grey (the
# online list's dimmed light-grey boxes under a notice's shade) or light
# (a notice's parchment).
count_pixels() { # frame x0,y0,x1,y1 kind
    python3 - "$here/../../support" "$1" "$2" "$3" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pictures import Picture
rows = Picture(sys.argv[2]).rgb_rows()
x0, y0, x1, y1 = map(int, sys.argv[3].split(","))
kinds = {"dark": lambda p: sum(p) < 300, "white": lambda p: min(p) > 235,
         "grey": lambda p: 75 < p[0] < 125 and abs(p[0] - p[2]) < 20,
         "light": lambda p: p[0] > 240 and p[1] > 235 and p[2] > 215}
kind = kinds[sys.argv[4]]
print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if kind(rows[y][x])))
PY
}
dark_pixels() { count_pixels "$1" "$2" dark; }
count="$(dark_pixels "$work/resign-asked.png" 40,222,280,242)"
[ -n "$count" ] && [ "$count" -gt 100 ]
check resign-question-shown $? "$count dark pixels of text on the question's line"
count="$(dark_pixels "$work/resign-asked.png" 124,246,196,264)"
[ -n "$count" ] && [ "$count" -lt 10 ]
check resign-question-fits $? "$count dark pixels of text between the buttons"

# Ann: Online (120), the message about the game answered (1000 to 1040),
# the row's play button (1100); the level loads by 1800; Escape over the
# results (1900) changes nothing; her tap, doubled (2000), confirms the end.
{ tap 120 131 173; tap 1000 160 272; tap 1020 160 272; tap 1040 160 272; tap 1100 265 276
  printf '1900 key down escape\n1901 key up escape\n'; tap 2000 160 240; tap 2003 160 240; } >"$work/ann-opens.replay"
run ann-opens ann 2600 "$work/ann-opens.replay" --screenshot-at "1800:$work/ended.png" \
    --screenshot "$work/back.png"
# The online results: their panel (green, over the tower) and the line
# under it; no turn label ("Your move") at the top left, where only the
# sky stands.
"$frame_check" pixels "$work/ended.png" 32 150,110=108,178,95 >"$work/results" 2>&1
check results-shown $? "$(cat "$work/results")"
"$frame_check" region "$work/ended.png" 40 "100,232,120,16!140,189,237" >"$work/result-line" 2>&1
check result-line-drawn $? "$(cat "$work/result-line")"
"$frame_check" region "$work/ended.png" 30 "8,46,50,14=140,189,237" >"$work/no-turn" 2>&1
check no-turn-label $? "$(cat "$work/no-turn")"
# A game that ended before any move has no values: the line says "You won"
# alone, centred, where values and separators ("You won 0 :  : 0") ran
# past it on both sides.
count="$(count_pixels "$work/ended.png" 126,230,194,252 white)"
[ -n "$count" ] && [ "$count" -gt 30 ]
check result-line-lead $? "$count white pixels of \"You won\" in the middle"
count="$(count_pixels "$work/ended.png" 90,230,124,252 white)$(count_pixels "$work/ended.png" 196,230,230,252 white)"
[ "$count" = 00 ]
check result-line-no-values $? "white pixels of text beside \"You won\": $count"
served end-confirmed "game1:turn=-,end=ann"
# Back on the online games screen (its title's dark wood at the top).
"$frame_check" differ "$work/ended.png" "$work/back.png" "0,0,320,60>20" >"$work/back-differ" 2>&1
check back-on-the-list $? "$(cat "$work/back-differ")"
# There the notice that the game is over stands; the empty list's hint to
# start a game (a light box over the list, reaching down to the notice's
# icon) gives way to it: under the notice's shade no grey box shows.
count="$(count_pixels "$work/back.png" 70,98,250,148 grey)"
[ -n "$count" ] && [ "$count" -lt 100 ]
check no-hint-under-the-notice $? "$count pixels of the hint's box under the notice"
count="$(count_pixels "$work/back.png" 40,170,280,260 light)"
[ -n "$count" ] && [ "$count" -gt 1000 ]
check notice-shown $? "$count pixels of the notice's light box"

finish vexil-resigned-game
