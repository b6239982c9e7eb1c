#!/usr/bin/env bash
# The main menu's "More" through the shipped front end (headless, 320 x 480,
# the player's own replayed taps), with vexil-server as the news host: the
# more-games page it serves is drawn over the menu, the screen's width and
# all but the toolbar's 49 points at the bottom, its heading in dark text on
# the white page; a tap on the toolbar's drawn "Back to Vexil" takes the view
# away and the menu's next button works (the settings screen comes as it
# does without the detour). With no news host the view shows the red error
# page instead, and the button works the same.
# Usage: vexil-web-view-test.sh VEXIL FRAME_CHECK DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
frame_check="$2"
data="$3"
server="$4"
. "$(dirname "$0")/checks.sh"

printf 'secret = web-view-player-test\n' >"$work/server.conf"
server_program="$server"
. "$(dirname "$0")/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0 --social-seed "$(dirname "$0")/../../../tools/gameserver/social-seed/seed.json"
check server $? "no port from the server: $(cat "$work/server-out" "$work/server-err")"
printf 'reachability = reachable\nsocial_news_root = http://127.0.0.1:%s/social/news/\n' "$port" >"$work/news.conf"
printf 'reachability = reachable\n' >"$work/none.conf"

run() { # name settings frames replay [player options...]
    local name="$1" settings="$2" frames="$3" replay="$4"
    shift 4
    share_driver_shaders "$work/$name/cache"
    XDG_CONFIG_HOME="$work/$name/config" XDG_DATA_HOME="$work/$name/data" XDG_CACHE_HOME="$work/$name/cache" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$frames" \
        --settings "$settings" --input-replay "$replay" --screenshot "$work/$name.png" "$@" >"$work/$name.out" 2>&1 \
        </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

taps() { # "frame x y"...: a touch down and up a frame later for each
    for tap in "$@"; do
        # shellcheck disable=SC2086
        set -- $tap
        printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
    done
}

region() { # stage frame boxes...
    local stage="$1" frame="$2"
    shift 2
    "$frame_check" region "$frame" 24 "$@" >/dev/null
    check "$stage" $? "$("$frame_check" region "$frame" 24 "$@" 2>&1 | tail -3)"
}

# The welcome notice's OK (frame 100), "More" (140); the view's button
# (240); the menu's settings button (300).
welcome="100 160 272"
more="140 266 428"
close="240 160 455"
settings="300 155 448"
taps "$welcome" "$more" "$close" "$settings" >"$work/closed.replay"
taps "$welcome" "$settings" >"$work/direct.replay"

run direct "$work/none.conf" 400 "$work/direct.replay"
for host in news none; do
    # Frame 230 shows the view, the last one what came after it.
    run "$host-closed" "$work/$host.conf" 400 "$work/closed.replay" --screenshot-at "230:$work/$host-shown.png"
    # The page: white beside and under its text; the toolbar's bar on both
    # sides of its button, whose title is drawn on its white face.
    region "$host-page" "$work/$host-shown.png" "0,10,6,410=255,255,255" "314,10,6,410=255,255,255" \
        "0,300,320,120=255,255,255" "0,436,60,40=176,186,200" "260,436,60,40=176,186,200" \
        "100,444,120,22!250,250,252"
    # Closed, the menu took the next tap: the settings screen as it comes
    # without the detour.
    "$frame_check" compare "$work/$host-closed.png" "$work/direct.png" 24 >/dev/null
    check "$host-closed-then-settings" $? \
        "$("$frame_check" compare "$work/$host-closed.png" "$work/direct.png" 24 2>&1 | tail -3)"
done
# The served page's heading, dark on the white page.
region news-heading "$work/news-shown.png" "8,10,300,50!255,255,255"
grep -qx "vexil-server: social GET /social/news/ 200" "$work/server-out"
check news-fetched $? "$(grep 'social GET' "$work/server-out")"
# No news host: the error page's red text.
region none-red "$work/none-shown.png" "0,0,320,150!255,255,255"

finish vexil-web-view-test
