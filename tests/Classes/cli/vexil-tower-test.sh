#!/usr/bin/env bash
# The game's tower level in the headless player: the tower builder lays out
# 54 blocks on rigid bodies with box colliders (its random numbers seeded by
# the player's --seed), and they stand for 10 minutes of game time: 30000
# physics steps, at 10 frames a second (five steps a frame, so that the
# frames' scripts and drawing, which nothing here looks at, stay few). The
# pose probe of the level's test copy logs a hash of every block's pose when
# the player quits: two seeded runs must log the same hash, and no block may
# have moved a centimetre since the tower settled. Two short runs without a
# seed build different towers.
# Usage: vexil-tower-test.sh VEXIL DATA_FOLDER (the level with the pose probe)
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

# Only the pose is looked at: a small view keeps the frames' drawing short
# (the pose does not depend on the view's size).
for run in 1 2; do
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 10 --quit-after 6000 --resolution 40x60 \
        --seed 1 >"$work/out$run" 2>"$work/err$run" </dev/null
    status=$?
    check "run-$run-status" "$status" "exit $status, expected 0: $(tail -n 20 "$work/out$run" "$work/err$run")"
    grep "^tower blocks " "$work/out$run" >"$work/pose$run"
    test "$(wc -l <"$work/pose$run")" -eq 1
    check "run-$run-pose-line" $? "one pose line expected, standard output: $(tail -n 20 "$work/out$run")"
done
! grep -q 'PhysicsKit\|PhysicsScene' "$work/out1" "$work/err1"
check no-kit-errors $? "the physics kit complained: $(grep -h 'PhysicsKit\|PhysicsScene' "$work/out1" "$work/err1" | head -5)"

read -r _ _ blocks _ _ hash _ _ moved _ <"$work/pose1"
test "${blocks:-0}" -eq 54
check block-count $? "the probe found ${blocks:-no} blocks, not 54: $(cat "$work/pose1")"
awk -v moved="${moved:-99}" 'BEGIN { exit !(moved < 1.0) }'
check tower-stands $? "a block moved ${moved:-?} cm: $(cat "$work/pose1")"
diff "$work/pose1" "$work/pose2" >/dev/null
check repeatable $? "two runs ended apart: $(cat "$work/pose1" "$work/pose2")"
echo "pose hash ${hash:-?}, furthest move ${moved:-?} cm"

# Without --seed every game lays out its own tower: the hashes of two runs
# (3 s, so that the probe has taken the settled tower) differ.
for run in 1 2; do
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 10 --quit-after 30 --resolution 40x60 \
        >"$work/fresh$run" 2>&1 </dev/null
    check "fresh-$run-status" $? "exit status: $(tail -n 20 "$work/fresh$run")"
done
fresh1="$(grep -o 'pose hash [0-9a-f]*' "$work/fresh1")"
fresh2="$(grep -o 'pose hash [0-9a-f]*' "$work/fresh2")"
[ -n "$fresh1" ] && [ -n "$fresh2" ] && [ "$fresh1" != "$fresh2" ]
check fresh-towers-differ $? "two unseeded runs logged '${fresh1:-none}' and '${fresh2:-none}'"

finish vexil-tower
