#!/usr/bin/env bash
# The online account screen as a new player meets it, headless, by the
# player's own replayed input, against a game server of the test's own: the
# main menu's online button leads to the account screen (a fresh profile has
# no account), the social network's offer is declined, the name "tester"
# and a password are typed on the on-screen keyboard (the password shows as
# dots, on pixels), and the confirm button checks, registers and signs in,
# on the way to the online games. With no social network set up, yes to its
# offer says so at once in a box that an OK closes. The server keeps the account and the
# password's digest only; the password is in no output and no file. After a
# restart of the server the same profile signs in from the main menu with
# what it kept.
# Usage: vexil-online-account-test.sh VEXIL FRAME_CHECK DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
frame_check="$2"
data="$3"
server_program="$4"
. "$(dirname "$0")/checks.sh"

secret="account-test-secret"
password="s3cret-word"
printf 'secret = %s\n' "$secret" >"$work/server.conf"
. "$(dirname "$0")/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT

start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"
server_settings "$work/settings.conf"

run() { # name frames replay xdg [player options...]
    local name="$1" frames="$2" replay="$3" xdg="$4"
    shift 4
    share_driver_shaders "$xdg/cache"
    XDG_CONFIG_HOME="$xdg/config" XDG_DATA_HOME="$xdg/data" XDG_CACHE_HOME="$xdg/cache" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$frames" \
        --settings "$work/settings.conf" --input-replay "$replay" --screenshot "$work/$name.png" "$@" \
        >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

tap() { # frame x y
    printf '%d touch down 0 %d %d\n%d touch up 0 %d %d\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
}

# At 320 x 480: the welcome notice's OK (frame 100), the menu's online
# button (120); the sign-in finds no account and the account screen comes
# with the social network's offer, declined by its second button (440);
# the name field (460), typed and done; the second field (480), typed and
# done; confirm (500).
{
    tap 100 160 272
    tap 120 131 173
    tap 440 80 273
} >"$work/bare.replay"
{
    cat "$work/bare.replay"
    tap 460 157 208
    printf '470 text tester\n471 keyboard done\n'
    tap 480 157 276
    printf '490 text %s\n491 keyboard done\n' "$password"
    tap 500 160 331
} >"$work/register.replay"

# The fields as typed (frame 499 of the registration's run, below), on
# pixels: the name and the dots stand where the screen without them shows
# the bare panel.
run bare 499 "$work/bare.replay" "$work/bare-user"

# Yes to the social network's offer where no social network is set up (the
# settings name none): the log-in ends as it starts, and a box says so at
# once with an OK button (its face between the places of the offer's two
# buttons), where a notice without a button waited for its time-out; the OK
# gives the screen back as the bare run left it.
{ tap 100 160 272; tap 120 131 173; tap 440 240 273; tap 480 160 272; } >"$work/social.replay"
run social 499 "$work/social.replay" "$work/social-user" --screenshot-at "470:$work/social-box.png"
"$frame_check" pixels "$work/social-box.png" 20 130,266=232,189,143 190,266=232,189,143 >"$work/social-box" 2>&1
check social-login-says-why $? "$(cat "$work/social-box")"
"$frame_check" differ "$work/social.png" "$work/bare.png" "30,180,260,110<8" >"$work/social-back" 2>&1
check social-box-answered $? "$(cat "$work/social-back")"

# The whole registration: checked, registered, signed in, on the way to
# the online games list.
run register 900 "$work/register.replay" "$work/player" --screenshot-at "499:$work/typed.png"
"$frame_check" differ "$work/typed.png" "$work/bare.png" "62,200,40,16>24" "62,268,40,12>24" >/dev/null
check fields-drawn $? "$("$frame_check" differ "$work/typed.png" "$work/bare.png" "62,200,40,16>24" "62,268,40,12>24" 2>&1 | tail -3)"
python3 - "$work/games.db" <<'PY'
import re, sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT name, password_hash FROM players").fetchall()
ok = len(rows) == 1 and rows[0][0] == "tester" and re.fullmatch("[0-9a-f]{40}", rows[0][1])
sys.exit(0 if ok else print(rows) or 1)
PY
check registered $? "the server's players"
! grep -rqa -- "$password" "$work/player" "$work"/*.out "$work/games.db" "$work/server-out" "$work/server-err"
check password-kept-nowhere $? "$(grep -rla -- "$password" "$work/player" "$work"/*.out "$work/games.db")"

# The server restarts; the profile signs in from the main menu with what it
# kept and leaves the menu (its title gone from the frame that a run
# without the tap keeps), and no second account is made.
stop_game_server
start_game_server "127.0.0.1:$port"
check server-restart $? "$(cat "$work/server-out" "$work/server-err")"
cp -r "$work/player" "$work/menu-user"
: >"$work/none.replay"
run menu 420 "$work/none.replay" "$work/menu-user"
tap 120 131 173 >"$work/again.replay"
run again 420 "$work/again.replay" "$work/player"
# Neither the menu (its title) nor the account screen (its emblem) is left
# on the frame.
"$frame_check" differ "$work/again.png" "$work/menu.png" "90,30,140,80>24" >/dev/null &&
    "$frame_check" differ "$work/again.png" "$work/bare.png" "16,18,36,36>24" >/dev/null
check signed-in-again $? "the menu or the account screen stayed: $(tail -3 "$work/again.out")"
python3 - "$work/games.db" <<'PY'
import sqlite3, sys
sys.exit(0 if sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM players").fetchone()[0] == 1 else 1)
PY
check one-account $? "the server's players changed"

finish vexil-online-account
