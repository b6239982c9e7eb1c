#!/usr/bin/env bash
# The feel of whole games: for each seed a scripted player takes 20 turns of
# a classic game through the game's own scripts in the headless player
# (selects the middle block of a full layer below the top two, pushes it
# out along its length, lets the carried block drop on top). No turn may
# leave the game stuck in a state, and the tower must stand through the
# first ten turns of every seed; a fall later on is listed with its seed and
# turn, and at most one seed in twenty may have one. No block may be left
# riding on a body that its layer's record no longer knows of. Nothing drawn
# is looked at, so the view is small: the drawing would be most of each
# run's time.
# Usage: vexil-tower-play-feel-test.sh VEXIL DATA_FOLDER [FIRST-LAST seeds] [JOBS]
set -u
vexil="$1"
data="$2"
seeds="${3:-1-30}"
jobs="${4:-3}"
here="$(dirname "$0")"
. "$here/checks.sh"

seq "${seeds%-*}" "${seeds#*-}" | xargs -P "$jobs" -I{} sh -c \
    'VEXIL_OBSERVE=play VEXIL_SCRIPTED_TURNS=20 VEXIL_TOWER_SEED={} "$1" --data "$2" --headless \
        --draw-screenshots-only --fixed-fps 60 \
        --quit-after 30000 --resolution 40x60 >"$3/seed-{}" 2>&1 </dev/null; echo $? >"$3/seed-{}.status"' _ "$vexil" "$data" "$work"

python3 - "$work" "${seeds%-*}" "${seeds#*-}" <<'PY'
import json, os, sys
work, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
failures, late = [], []
turns = 0
for seed in range(first, last + 1):
    out = os.path.join(work, "seed-%d" % seed)
    status = open(out + ".status").read().strip()
    lines = open(out, errors="replace").read().splitlines()
    if status != "0" or any("Exception" in l for l in lines):
        failures.append("seed %d: exit %s %s" % (seed, status, [l for l in lines if "Exception" in l][:2]))
        continue
    feel = [json.loads(l) for l in lines if l.startswith('{"observation": "feel"')]
    if not feel:
        failures.append("seed %d: no result line" % seed)
        continue
    f = feel[0]
    turns += f["turns"]
    if f["stuck"]:
        failures.append("seed %d: stuck in turn %d in state %d (push state %d, placer state %d)"
                        % (seed, f["turns"] + 1, f["stuckState"], f["stuckPush"], f["stuckPlacer"]))
    elif f["turns"] != 20:
        failures.append("seed %d: %d turns" % (seed, f["turns"]))
    # A gentle game stands: no tower falls in its first ten turns. Later a
    # tower holed by ten pushed-out middle blocks may go over, as a wooden
    # one does: each such fall is listed, and at most one seed in twenty
    # may have one.
    # Every turn starts with each block that rides on another body known to
    # its layer's record as fused: a block forgotten there stays welded.
    if f.get("mostWelded", 0) != 0:
        failures.append("seed %d: %d blocks left welded to a body no layer record knows" % (seed, f["mostWelded"]))
    # A push makes the layers round the block slippery; once the block is
    # out they have their friction back: no turn ends with a block of the
    # complete layers left without friction.
    if f.get("mostFrictionless", 0) != 0:
        failures.append("seed %d: %d blocks of the complete layers left without friction after a turn"
                        % (seed, f["mostFrictionless"]))
    if f["fellAfterTurn"] != -1 and f["fellAfterTurn"] <= 10:
        failures.append("seed %d: the tower fell in turn %d" % (seed, f["fellAfterTurn"]))
    elif f["fellAfterTurn"] != -1:
        late.append("seed %d: the tower fell in turn %d" % (seed, f["fellAfterTurn"]))
for fall in late:
    print("late fall:", fall)
if len(late) > max(1, (last - first + 1) // 20):
    failures.append("%d seeds fell after turn 10, more than one in twenty" % len(late))
print("%d seeds, %d turns played" % (last - first + 1, turns))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check play-feel $? "see above"

finish vexil-tower-play-feel
