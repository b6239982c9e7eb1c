#!/usr/bin/env bash
# The feel of a forgiven collapse in the target game: for each seed a
# scripted player takes a turn through the game's own scripts (a target
# block pushed out and placed on top), a shield is pending, and the upper
# layers are thrown off the tower. The collapse must wait one second,
# restore the tower and hand play back, and the restored tower must stand
# for 30 s: no tilt, no block moved more than a quarter of a unit, every
# complete layer at its height. Nothing drawn is looked at, so the view is
# small: the drawing would be most of each run's time. The seeds are shared
# out among JOBS players: each plays its seeds' games one after the other,
# restarting the game between them as the pause panel's restart does (a
# start of the player costs as much as a game here); each seed's lines are
# then read as a run of its own.
# Usage: vexil-target-feel-test.sh VEXIL DATA_FOLDER [FIRST-LAST seeds] [JOBS]
set -u
vexil="$1"
data="$2"
seeds="${3:-1-20}"
jobs="${4:-3}"
here="$(dirname "$0")"
. "$here/checks.sh"

# Each player's first seed and number of games, for at most 6,000 frames a
# game.
first="${seeds%-*}" last="${seeds#*-}"
per=$(((last - first + jobs) / jobs))
for start in $(seq "$first" "$per" "$last"); do
    echo "$start $((last - start + 1 < per ? last - start + 1 : per))"
done | xargs -P "$jobs" -L 1 sh -c \
    'vexil="$0" data="$1" work="$2" split="$3" start="$4" games="$5"
    VEXIL_OBSERVE=play VEXIL_GAME_TYPE=30 VEXIL_TARGET=feel VEXIL_PLAY_AIM=0 VEXIL_TOWER_SEED=$start \
        VEXIL_SCRIPTED_GAMES=$games "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --quit-after $((6000 * games)) --resolution 40x60 >"$work/from-$start" 2>&1 </dev/null
    status=$?
    bash "$split" "$work/from-$start" targetGame "$start" "$work/seed-"
    for seed in $(seq "$start" $((start + games - 1))); do
        echo $status >"$work/seed-$seed.status"
        touch "$work/seed-$seed"
    done' "$vexil" "$data" "$work" "$here/../../../tools/split-rounds.sh"

python3 - "$work" "${seeds%-*}" "${seeds#*-}" <<'PY'
import json, os, sys
work, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
failures = []
for seed in range(first, last + 1):
    out = os.path.join(work, "seed-%d" % seed)
    status = open(out + ".status").read().strip()
    lines = open(out, errors="replace").read().splitlines()
    if status != "0" or any("Exception" in l for l in lines):
        failures.append("seed %d: exit %s %s" % (seed, status, [l for l in lines if "Exception" in l][:2]))
        continue
    rows = [json.loads(l) for l in lines if l.startswith('{"observation"')]
    def first_of(kind):
        return next((r for r in rows if r["observation"] == kind), None)
    knocked, restored, standing = first_of("knocked"), first_of("restored"), first_of("standing")
    if not knocked or not knocked["shield"]:
        failures.append("seed %d: no turn played before the throw, or no shield pending: %s" % (seed, knocked))
        continue
    if not restored or restored["collapseFrames"] != 60 or restored["shield"] or not restored["enabled"]:
        failures.append("seed %d: the collapse did not wait 1 s, use the shield and hand play back: %s"
                        % (seed, restored))
        continue
    states = [r["state"] for r in rows if r["observation"] == "state" and r["frame"] > restored["frame"]]
    if not standing or standing["state"] != 5 or any(s != 5 for s in states) or standing["moved"] > 0.25 \
            or standing["lowestLayerOff"] != -1:
        failures.append("seed %d: the restored tower did not stand 30 s: %s, states after %s"
                        % (seed, standing, states))
print("%d seeds" % (last - first + 1))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check target-feel $? "see above"

finish vexil-target-feel
