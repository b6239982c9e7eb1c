#!/usr/bin/env bash
# The tower store in the headless player, through the observer's JSON lines:
# on a played tower (built, settled, fused), snapshot 0 is captured, the tower
# shaken apart and restored: every block is back within 1 mm, asleep, of mass
# 2, and, woken, the restored tower stands 30 s; the game snapshot file is
# written and loaded from a save folder of the test's own (36 bytes of record
# and two towers of 18 layers), and a missing one is refused with a logged
# line; the tower store's own file of snapshot 0 is 1,596 bytes and loads
# back, and its plain poses read back into snapshot 1. Twenty seeds, in a
# small view: nothing drawn is looked at. The runs take 20 frames a second
# (two or three physics steps a frame), so that the restored tower's 30 s
# cost few frames. Two players share the seeds, each building its towers
# one after the other, 740 frames each (a start of the player costs as much
# as a tower's round); each seed's lines are then read as a run of its own.
# Usage: vexil-tower-saves-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

seeds=$(seq 1 20)
for seed in $seeds; do mkdir -p "$work/saves$seed"; done
run_seeds() { # first count
    VEXIL_OBSERVE=saves VEXIL_SAVE_FOLDER="$work/saves{seed}" VEXIL_TOWER_SEED="$1" VEXIL_ROUNDS="$2 740" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 20 --quit-after $((740 * $2)) \
            --resolution 40x60 >"$work/from$1" 2>&1 </dev/null
    local status=$?
    # Each seed's lines (up to the next "round" line), and the player's
    # exit status.
    bash "$here/../../../tools/split-rounds.sh" "$work/from$1" round "$1" "$work/seed"
    for seed in $(seq "$1" $(($1 + $2 - 1))); do echo "$status" >"$work/status$seed"; touch "$work/seed$seed"; done
}
run_seeds 1 10 &
run_seeds 11 10
wait

# The observations of every seed's run are read in one pass: a line per
# seed with what was wrong (nothing when all was well).
python3 - "$work" $seeds >"$work/problems" <<'PY'
import json, os, sys
work = sys.argv[1]
for seed in sys.argv[2:]:
    seen = {}
    for line in open(os.path.join(work, "seed" + seed), encoding="utf-8", errors="replace"):
        if line.startswith('{"observation"'):
            o = json.loads(line)
            seen[o["observation"]] = o
    problems = []
    def need(ok, what):
        if not ok:
            problems.append(what)
    c, s, r, f, st, t = (seen.get(k, {}) for k in ("captured", "shaken", "restored", "saveFile", "restoredStands",
                                                    "towerFile"))
    need(c.get("captured") is True and c.get("layerCount") == 18, "captured: %s" % c)
    need(s.get("furthestCm", 0) > 20, "the shake moved too little: %s" % s)
    need(r.get("worstMm", 99) <= 1 and r.get("worstDegrees", 99) <= 0.2, "restored poses: %s" % r)
    need(r.get("asleep") == 54 and r.get("massTwo") == 54 and r.get("buildingLayer") is True,
         "restored bodies: %s" % r)
    need(f.get("length") == 36 + 2 * (1520 + 4 * 19) and f.get("loaded") is True and f.get("blockIndex") == 20
         and f.get("missingLoaded") is False, "save file: %s" % f)
    need(st.get("furthestCm", 99) < 2, "the restored tower did not stand: %s" % st)
    need(t.get("length") == 1596 and t.get("loaded") is True and t.get("missingLoaded") is False
         and t.get("poseBytes") == 54 * 28 and t.get("posesRead") is True and t.get("posesWorstMm", 99) == 0,
         "tower file: %s" % t)
    print(seed, "; ".join(problems))
PY
check read-observations $? "the observations could not be read: $(cat "$work/problems")"

for seed in $seeds; do
    test "$(cat "$work/status$seed")" -eq 0
    check "seed$seed-status" $? "exit status: $(tail -20 "$work/seed$seed")"
    problems="$(sed -n "s/^$seed //p" "$work/problems")"
    grep -qx "$seed " "$work/problems"
    check "seed$seed" $? "${problems:-no observations read}"
    grep -q "GameSnapshot: the game's state file .*NoSuchFile.sav is missing" "$work/seed$seed"
    check "seed$seed-missing-logged" $? "no line for the missing file"
    grep -q "TowerSaveState: the tower file .*NoSuchTower.sav is missing" "$work/seed$seed"
    check "seed$seed-missing-tower-logged" $? "no line for the missing tower file"
    ! grep -q 'Exception\|PhysicsKit\|PhysicsScene' "$work/seed$seed"
    check "seed$seed-no-errors" $? "errors: $(grep -h 'Exception\|PhysicsKit\|PhysicsScene' "$work/seed$seed" | head -5)"
done

finish vexil-tower-saves
