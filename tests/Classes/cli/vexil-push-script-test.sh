#!/usr/bin/env bash
# A game script reads push notifications through the game's binding of the
# shell's entry points: the one the player was launched with and one that
# arrived in the push inbox. The script logs them and quits by itself. Files
# of the inbox whose names mark them as still being written are left alone.
# Usage: vexil-push-script-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

"$databuilder" "$work/Data" "$descriptions"/*.json >"$work/build-out" 2>&1
check build-data $? "$(cat "$work/build-out")"
mkdir -p "$work/Data/Managed"
cp "$managed/MirelEngine.dll" "$managed/VexilScripts.dll" "$managed/VexilPushFixtures.dll" "$work/Data/Managed/"

printf '{"aps":{"alert":{"body":"Your turn","action-loc-key":"Play"},"badge":3},"customval":"game 7"}' \
    >"$work/launch.json"
inbox="$work/xdg/vexil/Documents/PushInbox"
mkdir -p "$inbox"
printf '{"aps":{"alert":"Coins for you","sound":"ding"}}' >"$inbox/1.json"
# Files still being written by their names: left alone.
printf '{"aps":{"alert":"hidden"}}' >"$inbox/.0.json"
printf '{"aps":{"alert":"partial"}}' >"$inbox/0.json.part"
printf '{"aps":{"alert":"temporary"}}' >"$inbox/0.json.tmp"

XDG_DATA_HOME="$work/xdg" timeout 100 "$vexil" --data "$work/Data" --headless --fixed-fps 30 \
    --push-payload "$work/launch.json" >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"

grep '^push ' "$work/out" >"$work/lines"
printf '%s\n' "push 0 alert Your turn view Play badge 3 custom game 7 seen 1" \
    "push 1 alert Coins for you view null badge null custom null seen 0" \
    "push badge number 0 alert open 0" \
    "push left 1 first alert Coins for you" >"$work/expected"
diff -u "$work/expected" "$work/lines" >"$work/diff"
check script-lines $? "$(cat "$work/diff") $(cat "$work/err")"
[ "$(ls -A "$inbox" | tr '\n' ' ')" = ".0.json 0.json.part 0.json.tmp " ]
check inbox-read-files-removed $? "$(ls -A "$inbox")"

finish vexil-push-script
