#!/usr/bin/env bash
# The leaderboard screen of the shipped game, reached from the main menu by
# the player's own replayed input (headless, 320 x 480), its host the game
# server with 30 records of the target game's board:
# - the first 25 rows come from the server: the rows' place differs from
#   the same screen against an empty board, and the ranks' medals show;
# - once the profile holds a best score, the next run's profile posts it to
#   the server at start and the screen shows the player's own place;
# - against a host that answers garbage (the test HTTP server, which prints
#   every post), the screen asks once, shows its status text and the device
#   scope fills the rows from the local table without another request;
# - the run's first return to the front is reported to the same server,
#   which keeps it;
# - with the local game centre signed in, the game-centre button opens the
#   game centre's own board over the game, drawn as a plain list (its panel
#   and title bar on the frame, the file's entry among its lines), and a tap
#   closes it.
# Usage: vexil-leaderboard-test.sh VEXIL FRAME_CHECK DATA_FOLDER VEXIL_SERVER WEB_TEST_SERVER
set -u
vexil="$1"
frame_check="$2"
data="$3"
server_program="$4"
web_server="$5"
. "$(dirname "$0")/checks.sh"

server_pid=""
start_game_server() { # database
    printf 'secret = leaderboard-test\n' >"$work/server.conf"
    "$server_program" --listen 127.0.0.1:0 --database "$1" --config "$work/server.conf" \
        >"$work/server-out" 2>>"$work/server-err" </dev/null &
    server_pid=$!
    server_up() { grep -q "listening on" "$work/server-out" 2>/dev/null || ! kill -0 "$server_pid" 2>/dev/null; }
    wait_for 120 server_up
    port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/server-out")"
    test -n "$port"
}
stop_game_server() {
    [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    server_pid=""
}
trap 'stop_game_server; rm -rf "$work"' EXIT

run() { # name frames settings replay [the data folder of another run] [player options...]
    local name="$1" frames="$2" settings="$3" replay="$4" home="${5:-$1}"
    shift $(($# < 5 ? $# : 5))
    XDG_DATA_HOME="$work/xdg-$home" "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$frames" --settings "$settings" --input-replay "$replay" --screenshot "$work/$name.png" "$@" \
        >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

differs() { # stage frame other X,Y,W,H...: each box differs from the other frame
    local stage="$1" frame="$2" other="$3" boxes=()
    shift 3
    for box in "$@"; do boxes+=("$box>12"); done
    "$frame_check" differ "$frame" "$other" "${boxes[@]}" >/dev/null
    check "$stage" $? "$("$frame_check" differ "$frame" "$other" "${boxes[@]}" 2>&1 | grep -m3 FAILED)"
}

# The welcome notice's OK (frame 100), the menu's leaderboard button (120);
# the screen opens on tab 0, the target game's board, world scope.
cat >"$work/open.replay" <<'EOF'
100 touch down 0 160 272
101 touch up 0 160 272
120 touch down 0 95 388
121 touch up 0 95 388
EOF
# A returning player has no welcome notice: the menu's leaderboard button
# alone.
cat >"$work/return.replay" <<'EOF'
120 touch down 0 95 388
121 touch up 0 95 388
EOF
# Then the device scope (frame 300).
cat "$work/open.replay" - >"$work/device.replay" <<'EOF'
300 touch down 0 205 102
301 touch up 0 205 102
EOF
# Then the game-centre button (frame 300) and a tap on its view (340).
cat "$work/open.replay" - >"$work/centre.replay" <<'EOF'
300 touch down 0 266 102
301 touch up 0 266 102
340 touch down 0 160 240
341 touch up 0 160 240
EOF

# The rows' boxes: the name and value cells of the first seven rows.
rows=()
for y in 258 288 318 348 378 408 438; do rows+=("100,$y,60,14" "210,$y,50,14"); done
medals="24,258,12,12 24,288,12,12 24,318,12,12"
# The own place's rank ("28th") and score lines, above the rows.
own_lines="120,124,80,16 120,168,80,14"

# ---- the served board ----
start_game_server "$work/empty.db"
check empty-server $? "$(cat "$work/server-out" "$work/server-err")"
printf 'leaderboard_host_root = http://127.0.0.1:%s/\nreachability = reachable\n' "$port" >"$work/empty.conf"
run empty 280 "$work/empty.conf" "$work/open.replay"
stop_game_server

start_game_server "$work/scores.db"
check server $? "$(cat "$work/server-out" "$work/server-err")"
python3 - "$port" <<'EOF'
import sys, urllib.parse, urllib.request
port = sys.argv[1]
for i in range(1, 31):
    form = {"player_name": "Player %d" % i, "score": str(5000 - 37 * i), "time": "1.5",
            "device": "%032x" % i, "app": "Vexil", "hardware": "Linux"}
    request = urllib.request.Request("http://127.0.0.1:%s/leaderboard/target/best" % port,
                                     urllib.parse.urlencode(form).encode())
    assert urllib.request.urlopen(request, timeout=10).status == 200
EOF
check seeded $? "the records could not be posted"
printf '%s\nleaderboard_host_root = http://127.0.0.1:%s/\nstats_host_root = http://127.0.0.1:%s/\nreachability = reachable\n' \
    "$shared_settings" "$port" "$port" >"$work/served.conf"
before=$(date -u +%Y-%-m-%-d)
# The game is sent away and brought back while the board shows.
cat "$work/open.replay" - >"$work/away.replay" <<'EOF'
200 app resign
202 app active
EOF
run served 280 "$work/served.conf" "$work/away.replay"
# The run's first return to the front is reported to the same server, which
# keeps it:
# today's launch count of this device (the run may cross midnight).
python3 - "$work/scores.db" "$before" "$(date -u +%Y-%-m-%-d)" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
days = db.execute("SELECT date, count FROM launch_days").fetchall()
devices = db.execute("SELECT first FROM launch_devices").fetchall()
ok = any(days == [(d, 1)] and devices == [(d,)] for d in sys.argv[2:])
sys.exit(0 if ok else "%r %r" % (days, devices))
EOF
check launch-reported $? "the server kept no launch report of today"
# shellcheck disable=SC2086
differs served-rows "$work/served.png" "$work/empty.png" "${rows[@]}" $medals

# ---- the player's own place ----
# The served run's profile gets a best score of the target game (4000 in
# 1.5 minutes, between the 27th and the 28th records) in place of its empty
# record; the profile's own submission pass posts it to the server as the
# next run starts, and the leaderboard screen then finds the device's own
# place: the rank and own lines over the rows, where the served run showed
# none, and the served rows below as before.
python3 - "$work/xdg-served/vexil/Documents/Local/Profile.dat" "$(dirname "$0")/../../support" <<'EOF'
import struct, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import profile_file
path = sys.argv[1]
data = profile_file.read(path)
best = profile_file.parse(data).best
if len(best) != 2:
    sys.exit("not two boards but %d" % len(best))
struct.pack_into("<ifif", data, best[1].values_at, 4000, 1.5, 4000, 1.5)
profile_file.write(path, data)
EOF
check best-record-set $? "the served run's profile could not be given a record"
run ranked 280 "$work/served.conf" "$work/return.replay" served
python3 - "$work/scores.db" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute("SELECT device FROM scores WHERE board = 1 AND kind = 0 AND score = 4000 AND time = 1.5").fetchall()
sys.exit(0 if len(rows) == 1 and len(rows[0][0]) == 32 else "the posted best records: %r" % rows)
EOF
check record-posted $? "the player's run posted no best record"
# shellcheck disable=SC2086
differs own-place "$work/ranked.png" "$work/served.png" $own_lines
"$frame_check" differ "$work/ranked.png" "$work/served.png" "100,258,60,14<12" "210,258,50,14<12" >/dev/null
check ranked-rows-served $? "the first row changed with the own place"

# ---- the game centre's board ----
centre="$work/centre.json"
cat >"$centre" <<'CENTRE'
{ "localPlayer": "G:7",
  "players": [ { "id": "G:7", "alias": "Tess", "friends": ["G:8"] }, { "id": "G:8", "alias": "Ulla" } ],
  "boards": { "target": [ { "player": "G:8", "score": 4321, "formatted": "4,321" } ] } }
CENTRE
printf 'game_centre_file = %s\n' "$centre" | cat "$work/served.conf" - >"$work/centre.conf"
# The board shown at frame 320, a frame of the run that closes it at 340.
run centre 360 "$work/centre.conf" "$work/centre.replay" centre --screenshot-at "320:$work/centre-shown.png"
grep -qxF "Game centre: showing Game Centre: target (1 lines)" "$work/centre.out"
check centre-shown-log $? "$(grep -i 'game centre' "$work/centre.out")"
# The panel over the rows and the title bar over the screen's top.
boxes=("40,400,240,30=20,23,31" "250,25,40,8=46,82,140" "25,65,120,35!20,23,31")
"$frame_check" region "$work/centre-shown.png" 8 "${boxes[@]}" >/dev/null
check centre-shown-frame $? "$("$frame_check" region "$work/centre-shown.png" 8 "${boxes[@]}" 2>&1 | tail -3)"
grep -qxF "Game centre: closed Game Centre: target" "$work/centre.out"
check centre-closed-log $? "$(grep -i 'game centre' "$work/centre.out")"
"$frame_check" region "$work/centre.png" 8 "40,400,240,30!20,23,31" >/dev/null
check centre-closed-frame $? "the game centre's panel is still drawn"
stop_game_server

# ---- a host that answers garbage, then the local table ----
mkfifo "$work/web-in" "$work/web-out"
"$web_server" <"$work/web-in" >"$work/web-out" 2>&1 &
web_pid=$!
exec 3>"$work/web-in" 4<"$work/web-out"
read -r -t 60 line <&4
web_port="${line#port }"
printf 'leaderboard_host_root = http://127.0.0.1:%s/\nreachability = reachable\n' "$web_port" >"$work/web.conf"
run device 340 "$work/web.conf" "$work/device.replay"
# What the host saw: its printed requests, until it ends with its input.
exec 3>&-
while read -r -t 10 line <&4; do echo "$line"; done >"$work/web-requests"
exec 4<&-
wait "$web_pid"
requests="$(grep -c '^request POST /leaderboard/list ' "$work/web-requests")"
test "$requests" = 1 && grep -q "^request POST /leaderboard/list list=6&hwid=[0-9a-f]\{32\}&offset=0&count=25$" \
    "$work/web-requests"
check one-request $? "the leaderboard host saw: $(grep '^request' "$work/web-requests")"
# The local table's rows where the served rows were, and not the served ones.
differs device-rows "$work/device.png" "$work/empty.png" "${rows[@]}"
differs device-not-served "$work/device.png" "$work/served.png" "100,258,60,14" "100,288,60,14"

finish vexil-leaderboard
