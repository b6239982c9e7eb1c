#!/usr/bin/env bash
# The main menu's suggestion to play online, in the shipped game, headless
# at 320 x 480, by the player's own replayed taps, against a game server of
# the test's own that has a player (Carl) for this device to meet. A player
# with five local games and no online one (the profile made by a short run
# of the observer's level) closes the welcome notice; five seconds later the
# menu asks the server for a matched opponent and, with one found, asks the
# player whether to play online. "Not now" counts the answer in the profile
# and the question is not asked again; "Play!" signs in at once (the busy
# notice over the menu, the server's sign-in request).
# Usage: vexil-online-suggestion-test.sh VEXIL DATA_FOLDER OBSERVER_DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
observer_data="$3"
server_program="$4"
frame_check="$5"
here="$(dirname "$0")"
. "$here/checks.sh"

secret="suggestion-secret"
printf 'secret = %s\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"
seed_server account:carl
server_settings "$work/settings.conf"

: >"$work/none.replay"
export XDG_DATA_HOME="$work/player/data"
VEXIL_PLAYED_GAMES=5 "$vexil" --data "$observer_data" --headless --draw-screenshots-only --fixed-fps 60 \
    --quit-after 30 \
    --input-replay "$work/none.replay" --resolution 64x64 >"$work/seasoned.out" 2>&1 </dev/null
check seasoned-profile $? "$(tail -5 "$work/seasoned.out")"
cp -a "$work/player" "$work/player-kept"

run() { # name frames replay: a run of the shipped game on the player's folders as they are
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$2" \
        --settings "$work/settings.conf" --input-replay "$3" --screenshot "$work/$1.png" >"$work/$1" 2>&1 </dev/null
    local status=$?
    test $status = 0 && ! grep -q Exception "$work/$1"
    check "$1-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$1"; tail -5 "$work/$1")"
}
fresh() {
    rm -rf "$work/player"
    cp -a "$work/player-kept" "$work/player"
}
tap() { printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"; }

# The rating prompt's "No Thanks" (40: a seasoned player is asked that
# first) and the welcome notice's OK (100); the question by frame 480.
{ tap 40 92 276; tap 100 160 272; } >"$work/welcome.replay"
fresh
run asked 480 "$work/welcome.replay"
# The box's parchment over the menu and its two buttons' wood either side.
box="60,200=244,231,203 44,275=200,131,69 116,275=200,131,69 204,275=200,131,69 276,275=200,131,69"
# shellcheck disable=SC2086
"$frame_check" pixels "$work/asked.png" 16 $box >/dev/null
# shellcheck disable=SC2086
check asked $? "$("$frame_check" pixels "$work/asked.png" 16 $box 2>&1)"

# "Not now" (500): the next run, five seconds on the menu, asks no more.
{ cat "$work/welcome.replay"; tap 500 80 273; } >"$work/not-now.replay"
fresh
run not-now 540 "$work/not-now.replay"
run not-again 480 "$work/none.replay"
"$frame_check" differ "$work/asked.png" "$work/not-again.png" "30,180,260,120>20" >/dev/null
check asked-once $? "$("$frame_check" differ "$work/asked.png" "$work/not-again.png" "30,180,260,120>20" 2>&1)"

# "Play!" (500): the sign-in starts at once, its busy notice over the menu.
fresh
{ cat "$work/welcome.replay"; tap 500 240 273; } >"$work/play.replay"
run play 530 "$work/play.replay"
"$frame_check" differ "$work/asked.png" "$work/play.png" "40,260,60,20>20" "200,260,60,20>20" >/dev/null
check play-signs-in $? "$("$frame_check" differ "$work/asked.png" "$work/play.png" "40,260,60,20>20" \
    "200,260,60,20>20" 2>&1)"

finish vexil-online-suggestion
