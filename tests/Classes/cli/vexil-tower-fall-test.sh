#!/usr/bin/env bash
# The tower falls under a finger and the game ends in its results menu: the
# game's level (its copy with the observer, tower seed 3, headless,
# 320 x 480) played by replayed touches only, each aimed from the log of the
# run before (tower-turns.py). The player taps the middle block of layer 2
# where its end shows, pushes it out with a tap on its end and drops it on
# top; then taps the layer's loosest block left, one of its two side blocks,
# and pushes it out: the layer above now rests on the other side block
# alone, off its middle, and the tower comes down. The game tilts, collapses
# and shows its results: the screenshot shows the results menu's buttons,
# where the same touches without that last push show the standing tower.
# Usage: vexil-tower-fall-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

python3 "$here/tower-turns.py" "$vexil" "$data" "$work" --seed 3 --take 2:middle,2:loose \
    --screenshot "$work/fallen.png" >"$work/summary" 2>&1
check pulls-played $? "$(cat "$work/summary")"
cp "$work/final" "$work/fallen"
last="$(python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).read().splitlines()[-1])["lastFrame"])' \
    "$work/summary" 2>/dev/null)"

# The same touches without the last push (its two lines), to the same frame.
head -n -2 "$work/replay.txt" >"$work/standing.replay"
VEXIL_OBSERVE=play VEXIL_TOWER_SEED=3 "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
    --quit-after "${last:-1}" \
    --input-replay "$work/standing.replay" --screenshot "$work/standing.png" >"$work/standing" 2>&1 </dev/null
check standing-status $? "$(tail -20 "$work/standing")"
! grep -q 'Exception' "$work/fallen" "$work/standing"
check no-exceptions $? "$(grep -m5 'Exception' "$work/fallen" "$work/standing")"

python3 - "$work/fallen" "$work/standing" "$work/replay.txt" <<'PY'
import json, sys
def rows(path):
    return [json.loads(l) for l in open(path, errors="replace") if l.startswith('{"observation"')]
fallen, standing = rows(sys.argv[1]), rows(sys.argv[2])
push = int(open(sys.argv[3]).read().splitlines()[-1].split()[0])
failures = []
TILTING, COLLAPSING, RESULTS = 8, 10, 12
states = [(r["frame"], r["state"]) for r in fallen if r["observation"] == "state" and r["frame"] >= push]
course = [s for _, s in states]
# After the last push: the tilt, the collapse, the results, in that order.
wanted = [TILTING, COLLAPSING, RESULTS]
found = [s for s in course if s in wanted]
if found[:3] != wanted:
    failures.append("after the push at frame %d the game did not tilt, collapse and show its results: %s"
                    % (push, states))
turns = [r for r in fallen if r["observation"] == "turn"]
if len(turns) != 1:
    failures.append("one placement (the middle block on top) before the fall: %s" % turns)
play = [r for r in fallen if r["observation"] == "play"][-1:]
if not play or play[0]["stands"] is not False or play[0]["state"] != RESULTS:
    failures.append("at the end the tower lies and the results show: %s" % play)
still = [r for r in standing if r["observation"] == "play"][-1:]
if not still or still[0]["stands"] is not True or any(
        r["observation"] == "state" and r["state"] in (TILTING, COLLAPSING) for r in standing):
    failures.append("without the last push the tower stands and the game never tilts: %s" % still)
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check tower-falls-by-the-push $? "see above"

# The results menu's two buttons over the fallen tower, where the standing
# frame shows the tower and the sky.
"$frame_check" differ "$work/standing.png" "$work/fallen.png" 62,214,56,40\>30 152,216,56,40\>30
check results-menu $? "the results menu's buttons do not show after the fall"

finish vexil-tower-fall
