#!/usr/bin/env bash
# The platform alert drawn over the shipped game and answered by the
# player's own replayed taps (headless, 320 x 480), against vexil-server's
# social service: on the settings screen's online page the social network's
# "Log in" raises the log-in dialog, which the last frame shows over the
# page in the game skin's panels (the window's grey frame over a dark box,
# the dark "Cancel" and the blue "Log In" button faces where their hit
# areas lie, and text in the title, message and buttons); a tap on its drawn "Log In" closes it and the session's keys
# are kept in the preferences, a tap on its drawn "Cancel" closes it and
# keeps none.
# Usage: vexil-alert-test.sh VEXIL FRAME_CHECK DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
frame_check="$2"
data="$3"
server="$4"
. "$(dirname "$0")/checks.sh"

printf '{ "me": "100", "people": [ {"id": "100", "name": "Robin", "friends": []} ] }\n' >"$work/seed.json"
printf 'secret = alert-player-test\n' >"$work/server.conf"
server_program="$server"
. "$(dirname "$0")/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0 --social-seed "$work/seed.json"
check server $? "no port from the server: $(cat "$work/server-out" "$work/server-err")"
printf 'reachability = reachable\nsocial_graph_root = http://127.0.0.1:%s/social/graph/\nsocial_app_id = 123456789012345\n' \
    "$port" >"$work/settings.conf"

run() { # name frames replay: a fresh profile of its own
    run_shipped "$1" "$work/$1" "$2" "$3" --draw-screenshots-only --settings "$work/settings.conf" \
        --screenshot "$work/$1.png"
}

taps() { # "frame x y"...: a tap for each
    local t
    # shellcheck disable=SC2086
    for t in "$@"; do tap $t; done
}

region() { # stage frame boxes...
    local stage="$1" frame="$2"
    shift 2
    "$frame_check" region "$frame" 8 "$@" >/dev/null
    check "$stage" $? "$("$frame_check" region "$frame" 8 "$@" 2>&1 | tail -3)"
}

# The welcome notice's OK (frame 100), the menu's settings button (120), the
# online page (200) and its social network's "Log in" (260).
taps "100 160 272" "120 155 448" "200 160 182" >"$work/page.replay"
taps "100 160 272" "120 155 448" "200 160 182" "260 248 311" >"$work/shown.replay"
run page 290 "$work/page.replay"
run shown 290 "$work/shown.replay"
grep -qxF 'Alert: "Log In" "Vexil would like to see your name and your friends, and to post to your wall." [Cancel] [Log In]' \
    "$work/shown.out"
check shown-printed $? "$(grep Alert "$work/shown.out")"

# The dialog's layout in the 320 x 480 view: the box 284 wide and 166 high
# at 18, 157, the title at 195, three message lines from
# 195 to 255, the buttons 124 x 44 at 30, 267 ("Cancel") and 166, 267; the
# panels' frames are 4 pixels wide.
rim=160,160,160
box=48,48,50
cancel=41,41,42
accept=70,70,130
region shown-panel "$work/shown.png" "18,170,2,140=$rim" "22,162,6,136=$box" "292,162,6,136=$box" \
    "30,258,260,7=$box" "156,270,8,38=$box"
region shown-buttons "$work/shown.png" "36,273,112,4=$cancel" "172,273,112,4=$accept" \
    "36,302,112,4=$cancel" "172,302,112,4=$accept"
region shown-text "$work/shown.png" "120,172,80,16!$box" "40,198,240,54!$box" "60,280,64,16!$cancel" \
    "196,280,64,16!$accept"
# Over the page: beside the box the frame is the page's.
"$frame_check" differ "$work/shown.png" "$work/page.png" "20,160,280,140>12" "0,0,320,150<2" "0,330,320,150<2" \
    >/dev/null
check shown-over-page $? "$("$frame_check" differ "$work/shown.png" "$work/page.png" "20,160,280,140>12" \
    "0,0,320,150<2" "0,330,320,150<2" 2>&1 | grep FAILED)"

# A tap on the drawn "Log In" (300): the dialog goes, the keys are kept. The
# log-in's exchange with the server runs beside the frames, which do not wait
# for the clock: the runs go on for 300 frames more, so that a loaded machine
# still sees its answer.
taps "100 160 272" "120 155 448" "200 160 182" "260 248 311" "300 228 289" >"$work/accept.replay"
run accept 640 "$work/accept.replay"
"$frame_check" differ "$work/accept.png" "$work/shown.png" "20,160,280,140>12" >/dev/null
check accept-closed $? "$("$frame_check" differ "$work/accept.png" "$work/shown.png" "20,160,280,140>12" 2>&1)"
defaults="$work/accept/config/vexil/UserDefaults.txt"
grep -qP "^string\tAccessToken\t[^\t]+\$" "$defaults" && grep -qP "^int\tExpirationDate\t[0-9]+\$" "$defaults"
check accept-keys-kept $? "$(cut -f1,2 "$defaults" 2>&1)"

# A tap on the drawn "Cancel" (300): the dialog goes, no keys.
taps "100 160 272" "120 155 448" "200 160 182" "260 248 311" "300 92 289" >"$work/cancel.replay"
run cancel 640 "$work/cancel.replay"
"$frame_check" differ "$work/cancel.png" "$work/shown.png" "20,160,280,140>12" >/dev/null
check cancel-closed $? "$("$frame_check" differ "$work/cancel.png" "$work/shown.png" "20,160,280,140>12" 2>&1)"
! grep -q "AccessToken" "$work/cancel/config/vexil/UserDefaults.txt" 2>/dev/null
check cancel-no-keys $? "$(cut -f1,2 "$work/cancel/config/vexil/UserDefaults.txt" 2>&1)"

finish vexil-alert-test
