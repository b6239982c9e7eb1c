#!/usr/bin/env bash
# The local game centre and the launch statistics in the shipped game, over
# two short headless runs with one scratch data folder and a settings file
# that names the game centre's file (the web reachable):
# - the player announces the game centre once at start-up; the game signs
#   its player in and switches to that player's profile; the file is left
#   whole (no half-written copy beside it);
# - every return to the front (the application sent away and brought back
#   by the replay) is counted in the launch statistics file of the save
#   folder, a cold start alone is not: the second run rewrites it; the first
#   launch of the day is reported to the statistics host of the settings
#   (the test HTTP server), the second is not.
# Usage: vexil-game-centre-test.sh VEXIL DATA_FOLDER WEB_TEST_SERVER
set -u
vexil="$1"
data="$2"
server="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

mkfifo "$work/server-in" "$work/server-out"
"$server" <"$work/server-in" >"$work/server-out" 2>&1 &
server_pid=$!
exec 3>"$work/server-in" 4<"$work/server-out"
read -r -t 60 line <&4
port="${line#port }"
[ -n "$port" ] && [ "$port" != "$line" ]
check server-port $? "no port from the server: $line"

centre="$work/centre.json"
documents="$XDG_DATA_HOME/vexil/Documents"
cat >"$work/settings.conf" <<SETTINGS
game_centre_file = $centre
reachability = reachable
stats_host_root = http://127.0.0.1:$port/
SETTINGS

run() { # name quit-after [player options...]
    local name="$1" frames="$2"
    shift 2
    "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" \
        --settings "$work/settings.conf" "$@" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-clean" $? "$(grep -B1 -A6 'Exception' "$work/$name" | head -16)"
}

cat >"$centre" <<'CENTRE'
{ "localPlayer": "G:7",
  "players": [ { "id": "G:7", "alias": "Tess", "friends": ["G:8"], "achievements": { "clock10": { "percent": 100.0 } } },
               { "id": "G:8", "alias": "Ulla" } ],
  "boards": { "tower": [ { "player": "G:8", "score": 33 } ] } }
CENTRE
cp "$centre" "$work/centre-before.json"

# Sent away and back, once in each run.
printf '10 app resign\n12 app active\n' >"$work/away.replay"
run first 60 --input-replay "$work/away.replay"
test "$(grep -cxF "Game centre: the local game centre, players, scores and achievements in '$centre'" "$work/first")" = 1
check first-announced $? "$(grep -i 'game centre' "$work/first")"
grep -qxF "ProfileManager: a new profile starts in $documents/G_7/" "$work/first"
check first-player-profile $? "$(grep ProfileManager "$work/first")"
cmp -s "$centre" "$work/centre-before.json" && test ! -e "$centre.tmp"
check first-file-whole $? "$(ls -la "$work"; cat "$centre")"
launches="$documents/launches.dat"
test -f "$launches"
check first-launch-counted $? "$(ls -la "$documents" 2>&1)"
cp "$launches" "$work/launches-first"
# The first launch's report: the device, the first day and record 1 with a
# count of 1.
today=$(date -u +%Y-%-m-%-d)
read -r -t 60 report <&4
case "$report" in
"request POST /stats/launches hardware="*"&first=$today&date1=$today&count1=1") true ;;
*) false ;;
esac
check first-reported $? "the server saw: ${report:-nothing}"

run second 30 --input-replay "$work/away.replay"
# The game centre answers after the same number of frames in every run:
# its completed achievement (clock10) has not reached the profile within
# the first run's 60 frames.
grep -qxF "ProfileManager: the profile in $documents/G_7/ is loaded: 200 coins, 0 of 28 achievements, flags 0" \
    "$work/second"
check second-player-profile $? "$(grep ProfileManager "$work/second")"
test -f "$launches" && ! cmp -s "$launches" "$work/launches-first"
check second-launch-counted $? "the launch statistics file is unchanged or gone"
! read -r -t 2 report <&4
check second-not-reported $? "the second launch was reported: $report"
# A cold start alone counts nothing.
rm -f "$launches"
run cold 20
test ! -e "$launches"
check cold-not-counted $? "$(ls -la "$documents" 2>&1)"
exec 3>&-
wait "$server_pid"

finish vexil-game-centre
