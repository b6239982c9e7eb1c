#!/usr/bin/env bash
# The social module in the shipped game against vexil-server's social
# service (seeded with a player, three friends with pictures and the news
# files), over two short headless runs with one scratch data folder:
# - launched by the social network's log-in return (--open-url): the link
#   reaches the module, the session's keys are kept in the preferences
#   (owner-only; the token never printed), the per-frame driver fetches the
#   player's details and then the friends with that token, and the first
#   start counts the news host's products and asks for the news trigger;
# - the next launch is logged in from the kept keys; a link that is no
#   log-in return is left to the scripts (printed without its text).
# Usage: vexil-social-test.sh VEXIL DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
data="$2"
server="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

app_id=123456789012345
# Two small pictures for the friends.
python3 - "$work" "$here/../../support" <<'PICTURES'
import sys
sys.path.insert(0, sys.argv[2])
import pictures
pictures.write_flat(sys.argv[1] + "/bob.png", 200, 100, (40, 90, 200))
pictures.write_flat(sys.argv[1] + "/carol.png", 50, 50, (200, 60, 40))
PICTURES
cat >"$work/seed.json" <<'SEED'
{ "me": "100",
  "people": [ {"id": "100", "name": "Robin", "email": "robin@example.org", "friends": ["101", "102", "103"]},
              {"id": "101", "name": "Bob", "picture": "bob.png"},
              {"id": "102", "name": "alice"},
              {"id": "103", "name": "Carol", "picture": "carol.png"} ],
  "news": { "vexil_iphone_news_triggers.txt": "0012-0003",
            "crosssell_iphone.xml": "<products><product><title>Vexil</title><version>1.0</version></product><product><title>A</title><version>1</version></product><product><title>B</title><version>1</version></product><product><title>C</title><version>1</version></product><product><title>D</title><version>1</version></product></products>" } }
SEED
printf 'secret = social-player-test\n' >"$work/server.conf"
mkfifo "$work/server-out"
"$server" --listen 127.0.0.1:0 --database "$work/games.db" --config "$work/server.conf" \
    --social-seed "$work/seed.json" >"$work/server-out" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; rm -rf "$work"' EXIT
exec 4<"$work/server-out"
read -r -t 60 line <&4
port="$(echo "$line" | sed -n 's/^vexil-server: listening on 127.0.0.1:\([0-9]*\) (http)$/\1/p')"
[ -n "$port" ]
check server-port $? "no port from the server: $line"
# The server's request lines, gathered as they come.
cat <&4 >"$work/server-log" &
root="http://127.0.0.1:$port/social"

# The log-in page's answer, as the social network hands it back.
token="$(python3 - "$root" "$app_id" <<'TOKEN'
import json, sys, urllib.request
reply = urllib.request.urlopen(sys.argv[1] + "/graph/oauth/access_token",
                               data=("client_id=" + sys.argv[2] + "&scope=email").encode())
print(json.load(reply)["access_token"])
TOKEN
)"
[ -n "$token" ]
check token $? "no token from the server"

cat >"$work/settings.conf" <<SETTINGS
reachability = reachable
social_graph_root = $root/graph/
social_news_root = $root/news/
social_app_id = $app_id
SETTINGS

run() { # name quit-after options...
    local name="$1" quit="$2"
    shift 2
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$quit" \
        --settings "$work/settings.conf" "$@" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-clean" $? "$(grep -B1 -A6 'Exception' "$work/$name" | head -16)"
}

run first 90 --open-url "fb$app_id://authorize#access_token=$token&expires_in=3600"
test "$(grep -cxF "Social network: the graph host $root/graph/, news from $root/news/" "$work/first")" = 1
check first-announced $? "$(grep -i 'social' "$work/first")"
grep -qxF -- "-> applicationHandleOpenURL()" "$work/first" && ! grep -qF "$token" "$work/first"
check first-link-unprinted $? "$(grep -i 'url\|token' "$work/first")"
defaults="$XDG_CONFIG_HOME/vexil/UserDefaults.txt"
grep -qP "^string\tAccessToken\t$token\$" "$defaults" && grep -qP "^int\tExpirationDate\t[0-9]+\$" "$defaults"
check first-keys-kept $? "$(cut -f1,2 "$defaults" 2>&1)"
test "$(stat -c %a "$defaults")" = 600
check first-keys-owner-only $? "$(stat -c %a "$defaults")"
# The server's lines reach the log through a copying process: a moment
# after the run.
logged() { grep -qx "vexil-server: social $1" "$work/server-log"; }
wait_for 60 logged "GET /social/graph/me 200" && wait_for 60 logged "GET /social/graph/me/friends 200"
check first-details-and-friends $? "$(cat "$work/server-log")"
documents="$XDG_DATA_HOME/vexil/Documents"
grep -q "<integer>4</integer>" "$documents/LastCrossSellCount" &&
    wait_for 60 logged "GET /social/news/vexil_iphone_news_triggers.txt 200"
check first-news-checked $? "$(cat "$documents/LastCrossSellCount" 2>&1; cat "$work/server-log")"
test "$(cat "$documents/CrossSellCache/Installed")" = YES && test -f "$documents/CrossSellCache/vexil_iphone_news.html"
check first-cache-seeded $? "$(ls -R "$documents" 2>&1)"

lines_before=$(wc -l <"$work/server-log")
run second 60 --open-url "vexil://gift/25"
grep -qx -- "-> applicationHandleOpenURL()" "$work/second" && ! grep -q "gift" "$work/second"
check second-link-left-to-scripts $? "$(grep -i 'url\|gift' "$work/second")"
logged_since() { tail -n +"$((lines_before + 1))" "$work/server-log" | grep -qx "vexil-server: social $1"; }
wait_for 60 logged_since "GET /social/graph/me 200"
check second-logged-in-from-keys $? "$(tail -n +"$((lines_before + 1))" "$work/server-log")"
# The only log-in the server saw is the test's own, before the runs.
test "$(grep -c "oauth" "$work/server-log")" = 1
check no-log-in-asked $? "$(grep oauth "$work/server-log")"

finish vexil-social-test
