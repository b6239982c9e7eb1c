#!/usr/bin/env bash
# A social-network friend invited from the online games screen of the
# shipped game, headless, by the player's own replayed taps, against a game
# server of the test's own that is also the social network and news host.
# The player (her account made by a player run) taps the main menu's online
# button, the screen's new-game button and the panel's social option; the
# log-in dialog drawn over the frame is answered by a tap on its "Log In";
# the friends panel then shows the friends' names and, one after another,
# the pictures the server holds for them (on pixels: the served colours in
# the rows' boxes, the placeholder where a friend has none). A tap on a
# friend opens the confirmation box and its confirm button posts one
# invitation to that friend's wall, which the server keeps. The main menu
# shows the news flag once the news host has products the player has not
# seen.
# Usage: vexil-social-invite-test.sh VEXIL DATA_FOLDER OBSERVER_DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
observer_data="$3"
server_program="$4"
frame_check="$5"
here="$(dirname "$0")"
. "$here/checks.sh"

# The friends' pictures: Bob's wide and blue, Carol's square and red; alice
# has none.
python3 - "$work" "$here/../../support" <<'PICTURES'
import sys
sys.path.insert(0, sys.argv[2])
import pictures
pictures.write_flat(sys.argv[1] + "/bob.png", 200, 100, (30, 80, 220))
pictures.write_flat(sys.argv[1] + "/carol.png", 64, 64, (220, 40, 30))
PICTURES
cat >"$work/seed.json" <<'SEED'
{ "me": "100",
  "people": [ {"id": "100", "name": "Robin", "email": "robin@example.org", "friends": ["101", "102", "103"]},
              {"id": "101", "name": "Bob", "picture": "bob.png"},
              {"id": "102", "name": "alice"},
              {"id": "103", "name": "Carol", "picture": "carol.png"} ],
  "news": { "vexil_iphone_news_triggers.txt": "0012-0003",
            "crosssell_iphone.xml": "<products><product><title>Vexil</title><version>1.0</version></product><product><title>A</title><version>1</version></product></products>" } }
SEED

secret="social-invite-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0 --social-seed "$work/seed.json"
check server-start $? "$(cat "$work/server-out" "$work/server-err")"

mkdir -p "$work/ann"
cat >"$work/ann/settings.conf" <<SETTINGS
async_host_root = http://127.0.0.1:$port/
signing_secret = $secret
reachability = reachable
social_graph_root = http://127.0.0.1:$port/social/graph/
social_news_root = http://127.0.0.1:$port/social/news/
social_app_id = 123456789012345
store_host_root = https://store.example.org/
SETTINGS
folders="XDG_CONFIG_HOME=$work/ann/config XDG_DATA_HOME=$work/ann/data XDG_CACHE_HOME=$work/ann/cache"
share_driver_shaders "$work/ann/cache"
: >"$work/none.replay"

# Ann's account, made by a player run of the observer's level.
register_observed ann register-status "$work/register"
cp -a "$work/ann" "$work/ann-registered"

run() { # name frames replay: Ann's run of the shipped game from her registered folders
    rm -rf "$work/ann"
    cp -a "$work/ann-registered" "$work/ann"
    # shellcheck disable=SC2086
    env $folders "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$2" \
        --settings "$work/ann/settings.conf" --input-replay "$3" --screenshot "$work/$1.png" >"$work/$1" 2>&1 \
        </dev/null
    local status=$?
    test $status = 0 && ! grep -q Exception "$work/$1"
    check "$1-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$1"; tail -5 "$work/$1")"
}
region() { # stage frame tolerance boxes...
    local stage="$1" frame="$2" tolerance="$3"
    shift 3
    "$frame_check" region "$frame" "$tolerance" "$@" >/dev/null
    check "$stage" $? "$("$frame_check" region "$frame" "$tolerance" "$@" 2>&1 | grep FAILED | head -5)"
}

posts() { # the posts the server keeps, one a line
    python3 - "$work/games.db" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for author, target, kind, fields in db.execute("SELECT author, target, kind, fields FROM social_posts ORDER BY id"):
    f = json.loads(fields)
    print(" | ".join([author, target, kind] + [f.get(k, "-") for k in ("message", "name", "link", "picture")] +
                     [str(len(f))]))
PY
}

# The welcome notice's OK (frame 100): the main menu shows the news flag,
# the red badge of new products beside its cross-promotion button (the news
# host's list holds one the player has not seen).
tap 100 160 272 >"$work/menu.replay"
run menu 160 "$work/menu.replay"
"$frame_check" pixels "$work/menu.png" 40 "244,396=235,110,89" "246,404=208,70,57" >/dev/null
check news-flag $? "$("$frame_check" pixels "$work/menu.png" 40 "244,396=235,110,89" "246,404=208,70,57" 2>&1)"

# The welcome notice's OK (100), the online button (120), the screen's
# new-game button (300), the social option (340) and the log-in dialog's
# "Log In" (380): the friends panel, ordered Bob, Carol, alice, its
# pictures in by frame 560. Bob's 200 x 100 picture fills the width of his
# row's box and half its height, in the middle; Carol's fills her box;
# alice keeps the placeholder. Nothing is posted without a confirmation.
{ tap 100 160 272; tap 120 142 171; tap 300 265 40; tap 340 160 317; tap 380 228 289; } >"$work/panel.replay"
run panel 560 "$work/panel.replay"
grep -qxF 'Alert: "Log In" "Vexil would like to see your name and your friends, and to post to your wall." [Cancel] [Log In]' \
    "$work/panel"
check login-dialog $? "$(grep '^Alert' "$work/panel")"
bob=30,80,220
carol=220,40,30
region panel-pictures "$work/panel.png" 30 "37,96,44,14=$bob" "37,82,44,6!$bob" "37,112,44,6!$bob" \
    "37,139,44,44=$carol" "37,200,44,32!$carol" "37,200,44,32!$bob"
test -z "$(posts)"
check no-post-unconfirmed $? "$(posts)"

# Then Bob's row (580) opens the confirmation box and its confirm button
# (620) posts one invitation to his wall: from the player, naming her, with
# the store link; the options page shows again.
{ cat "$work/panel.replay"; tap 580 160 103; tap 620 209 237; } >"$work/post.replay"
run post 700 "$work/post.replay"
expected="100 | 101 | feed | ann invites you to a game of Vexil! | Vexil for iPhone"
expected="$expected | https://store.example.org/rd.php?r=vexil_iphone | https://vexil.invalid/icon.png | 4"
test "$(posts)" = "$expected"
check one-post $? "the server keeps: $(posts)"
# The confirming tap reaches no option under the box (the recent opponents'
# option lies there): the options show, no other screen.
options="60,153=229,184,139 60,213=229,184,139 60,273=229,184,139 60,333=229,184,139"
# shellcheck disable=SC2086
"$frame_check" pixels "$work/post.png" 12 $options >/dev/null
# shellcheck disable=SC2086
check options-again $? "$("$frame_check" pixels "$work/post.png" 12 $options 2>&1)"

finish vexil-social-invite
