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
# run's time. The seeds are shared out among JOBS players: each plays its
# seeds' games one after the other, restarting the game between them as
# the pause panel's restart does (a start of the player costs as much as a
# game's twenty turns).
# Usage: vexil-tower-play-feel-test.sh VEXIL DATA_FOLDER [FIRST-LAST seeds] [JOBS]
set -u
vexil="$1"
data="$2"
seeds="${3:-1-30}"
jobs="${4:-3}"
here="$(dirname "$0")"
. "$here/checks.sh"

# Each player's first seed and number of games, for at most 30,000 frames
# a game.
first="${seeds%-*}" last="${seeds#*-}"
per=$(((last - first + jobs) / jobs))
for start in $(seq "$first" "$per" "$last"); do
    games=$((last - start + 1 < per ? last - start + 1 : per))
    echo "$start $games"
done | xargs -P "$jobs" -L 1 sh -c \
    'VEXIL_OBSERVE=play VEXIL_SCRIPTED_TURNS=20 VEXIL_TOWER_SEED=$3 VEXIL_SCRIPTED_GAMES=$4 "$0" --data "$1" \
        --headless --draw-screenshots-only --fixed-fps 60 --quit-after $((30000 * $4)) --resolution 40x60 \
        >"$2/from-$3" 2>&1 </dev/null; echo $? >"$2/from-$3.status"' "$vexil" "$data" "$work"

python3 - "$work" "$first" "$last" <<'PY'
import json, os, sys
work, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
failures, late = [], []
turns = 0
# Each player's output: its exit status and its games' result lines by seed.
runs = {}
for name in os.listdir(work):
    if name.startswith("from-") and not name.endswith(".status"):
        out = os.path.join(work, name)
        status = open(out + ".status").read().strip()
        lines = open(out, errors="replace").read().splitlines()
        feel = {}
        for l in lines:
            if l.startswith('{"observation": "feel"'):
                f = json.loads(l)
                feel.setdefault(f["seed"], f)
        runs[int(name[5:])] = (status, [l for l in lines if "Exception" in l], feel)
for seed in range(first, last + 1):
    start = max((s for s in runs if s <= seed), default=None)
    if start is None:
        failures.append("seed %d: not played" % seed)
        continue
    status, exceptions, feel = runs[start]
    if status != "0" or exceptions:
        failures.append("seed %d: exit %s %s" % (seed, status, exceptions[:2]))
        continue
    if seed not in feel:
        failures.append("seed %d: no result line" % seed)
        continue
    f = feel[seed]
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
