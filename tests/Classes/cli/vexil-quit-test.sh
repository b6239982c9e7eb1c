#!/usr/bin/env bash
# A game that loads its second level by name, asks for a screenshot and then
# quits from a script, run by the headless player: the player ends by itself
# with status 0 after telling the scripts, long before its frame limit, and
# the screenshot lies in the user's documents folder.
# Usage: vexil-quit-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

run_on_data run-status "$vexil" 30 200
grep -qFx "Ran 6 frames" "$work/out"
check quit-at-frame-end $? "the script quits in its fifth frame of the second level: $(cat "$work/out")"
grep -qFx "data folder $work/Data" "$work/out"
check data-path $? "the folder given on the command line: $(cat "$work/out")"
grep -qFx "level 0 of 2 loads Quitting" "$work/out"
check first-level $? "standard output: $(cat "$work/out")"
grep -qFx "quitting after frame 5 of level 1" "$work/out"
check loaded-by-name $? "standard output: $(cat "$work/out")"
grep -qFx "OnApplicationQuit" "$work/out"
check scripts-told $? "standard output: $(cat "$work/out")"

shot="$work/xdg/vexil/Documents/last-frame.png"
[ "$(head -c 8 "$shot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
check screenshot $? "no PNG at $shot: $(cat "$work/out" "$work/err")"

# A game that quits from its very first script, while the player is still
# launching: the player shuts down cleanly, no start-up check complains about
# what the shutdown already took down.
mkdir -p "$work/early"
sed 's/"StartsLevel"/"QuitsInAwake"/g' "$descriptions/mainData.json" >"$work/early/mainData.json"
cp "$descriptions/level1.json" "$work/early/"
rm -rf "$work/Data"
build_data_with_scripts "$databuilder" "$work/early" "$managed"
run_on_data early-quit-status "$vexil" 30 200
grep -qFx "quitting in Awake" "$work/out"
check early-quit-script $? "standard output: $(cat "$work/out")"
[ ! -s "$work/err" ]
check early-quit-quiet $? "standard error: $(cat "$work/err")"

finish vexil-quit
