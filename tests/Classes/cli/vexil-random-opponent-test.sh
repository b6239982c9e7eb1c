#!/usr/bin/env bash
# A random opponent through the shipped game, headless, by two players'
# own replayed taps against a game server of the test's own: each (an
# account made by a player run) taps through the main menu's online button
# to the online games screen, its new-game button and the panel's random
# option. Ann, the first to search, finds nobody and waits in the server's
# queue; Bob, searching next, is given Ann, and his game against her is
# made on the server; its card's play button opens it at once. Ann,
# starting the game again, finds that one game among those whose move is
# hers.
# Usage: vexil-random-opponent-test.sh VEXIL DATA_FOLDER OBSERVER_DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
observer_data="$3"
server_program="$4"
frame_check="$5"
here="$(dirname "$0")"
. "$here/checks.sh"

secret="random-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"
: >"$work/none.replay"

folders() { # name
    echo "XDG_CONFIG_HOME=$work/$1/config XDG_DATA_HOME=$work/$1/data XDG_CACHE_HOME=$work/$1/cache"
}
for name in ann bob; do
    server_settings "$work/$name/settings.conf"
    share_driver_shaders "$work/$name/cache"
    # The account, made by a player run of the observer's level.
    register_observed "$name" "register-$name" "$work/register-$name"
done
sql() { # query
    python3 -c 'import sqlite3, sys; print(" ".join("/".join(map(str, r)) for r in sqlite3.connect(sys.argv[1]).execute(sys.argv[2])))' \
        "$work/games.db" "$1"
}
ann_id="$(sql "SELECT id FROM players WHERE name = 'ann'")"
bob_id="$(sql "SELECT id FROM players WHERE name = 'bob'")"

# The welcome notice's OK (frame 100), the main menu's online button (120),
# the screen's new-game button (300) and the panel's random option (340).
tap() { printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"; }
{ tap 100 160 272; tap 120 142 171; tap 300 265 40; tap 340 160 280; } >"$work/search.replay"
run() { # name player frames replay
    # shellcheck disable=SC2046
    env $(folders "$2") "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$3" --settings "$work/$2/settings.conf" --input-replay "$4" --screenshot "$work/$1.png" \
        >"$work/$1" 2>&1 </dev/null
    local status=$?
    test $status = 0 && ! grep -q Exception "$work/$1"
    check "$1-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$1"; tail -5 "$work/$1")"
}

run ann-search ann 520 "$work/search.replay"
test "$(sql "SELECT player FROM random_queue")" = "$ann_id" && test -z "$(sql "SELECT id FROM games")"
check ann-waits $? "queue: $(sql "SELECT * FROM random_queue"), games: $(sql "SELECT * FROM games")"

# Bob, told of his opponent ("Your opponent: ann", OK at 520), plays the
# game at once from its card (600): it loads with its heads-up display.
{ cat "$work/search.replay"; tap 520 160 272; tap 600 265 276; } >"$work/bob-search.replay"
run bob-search bob 1100 "$work/bob-search.replay"
test "$(sql "SELECT player1, player2 FROM games")" = "$bob_id/$ann_id" && test -z "$(sql "SELECT player FROM random_queue")"
check bob-meets-ann $? "games: $(sql "SELECT player1, player2 FROM games"), queue: $(sql "SELECT * FROM random_queue")"
# The layer counter's panel and the pause button of play.
"$frame_check" pixels "$work/bob-search.png" 24 40,20=195,141,85 300,20=202,141,81 >"$work/bob-plays" 2>&1
check bob-plays-the-game $? "$(cat "$work/bob-plays")"

# Ann again (no welcome notice now), to her online games: the game Bob
# made is there.
tap 120 142 171 >"$work/back.replay"
run ann-list ann 420 "$work/back.replay"
# Its card stands under the red heading of the games waiting for the
# opponent, with its blue add-rival button.
card="160,180=220,108,99 60,300=83,135,188"
# shellcheck disable=SC2086
"$frame_check" pixels "$work/ann-list.png" 24 $card >/dev/null && test "$(sql "SELECT COUNT(*) FROM games")" = 1
# shellcheck disable=SC2086
check ann-lists-the-game $? "games: $(sql "SELECT * FROM games"); $("$frame_check" pixels "$work/ann-list.png" 24 $card 2>&1)"

finish vexil-random-opponent
