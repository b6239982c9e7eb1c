#!/usr/bin/env bash
# A gentle game of ten turns in one run of the headless player (the game's
# level, its copy with the observer, tower seed 1), driven by one touch
# replay: each turn selects a loose block of a middle layer by a tap on its
# end (friction class 0; class 1 in the last three turns, when the view
# shows no class-0 end any more), pulls it out by a long press on its end
# and a drag along it at 1.5 m/s (a block that the view's edge left part-way
# out gets a tap on its end), and drops it on top when it hovers there. The
# replay was aimed touch by touch from the game's own log by
#   tower-turns.py VEXIL DATA WORK --seed 1 --turns 10 --pull \
#       --layers 4,6,8,10,12,5,7,9,11,13
# (its WORK/replay.txt); when the tower's course changes, aim it again so.
# All ten placements are booked on the blocks the replay aimed at, the game
# never tilts or collapses, the tower stands at the end with its new layers
# on top, and a second run of the same replay ends in the same pose hash.
# Nothing drawn is looked at: the runs take a view a quarter the size, the
# replay's points scaled to it (the touches land where they did, and the game
# ends in the same pose hash), and the play log leaves out its aim lines.
# Usage: vexil-tower-gentle-game-test.sh VEXIL DATA_FOLDER REPLAY
set -u
vexil="$1"
data="$2"
replay="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

# The ten turns end by frame of the last touch; the tower settles after it.
last=$(($(tail -1 "$replay" | cut -d' ' -f1) + 120))
awk '$2 == "touch" { $5 = sprintf("%.4f", $5 / 4); $6 = sprintf("%.4f", $6 / 4) } { print }' "$replay" \
    >"$work/quarter.replay"
play() { # name
    VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_TOWER_SEED=1 "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 \
        --quit-after "$last" --resolution 80x120 --input-replay "$work/quarter.replay" >"$work/$1" 2>&1 </dev/null
}
play first &
first=$!
play again
check again-status $? "$(tail -20 "$work/again")"
wait "$first"
check first-status $? "$(tail -20 "$work/first")"
! grep -q 'Exception' "$work/first" "$work/again"
check no-exceptions $? "$(grep -m5 'Exception' "$work/first" "$work/again")"

python3 - "$work/first" "$work/again" <<'PY'
import json, sys
def rows(path):
    return [json.loads(l) for l in open(path, errors="replace") if l.startswith('{"observation"')]
first, again = rows(sys.argv[1]), rows(sys.argv[2])
failures = []
turns = [r for r in first if r["observation"] == "turn"]
if [t["turn"] for t in turns] != list(range(1, 11)):
    failures.append("ten placements booked in order: %s" % [(t["turn"], t["block"]) for t in turns])
# Each placed block was a loose block that a drag began on.
drags = {r["selected"] for r in first if r["observation"] == "push" and r["dragging"]}
undragged = [t["block"] for t in turns if t["block"] not in drags]
if undragged:
    failures.append("blocks placed without a drag on them: %s" % undragged)
falls = [(r["frame"], r["state"]) for r in first if r["observation"] == "state" and r["state"] in (8, 10)]
if falls:
    failures.append("the game tilted or collapsed: %s" % falls)
play = ([r for r in first if r["observation"] == "play"] or [{}])[-1]
if play.get("stands") is not True or play.get("top") != 21 or play.get("building") != 1:
    failures.append("after ten turns the tower stands with 21 complete layers and one block above: %s"
                    % {k: play.get(k) for k in ("stands", "top", "building", "state")})
other = ([r for r in again if r["observation"] == "play"] or [{}])[-1]
if not play.get("hash") or play.get("hash") != other.get("hash"):
    failures.append("two runs of one replay ended apart: pose hashes %s and %s" % (play.get("hash"), other.get("hash")))
print("gentle game: %d placements, tower stands %s, %s layers, pose hash %s"
      % (len(turns), play.get("stands"), play.get("top"), play.get("hash")))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check ten-pulls-stand $? "see above"

finish vexil-tower-gentle-game
