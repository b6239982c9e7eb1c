#!/usr/bin/env bash
# The tower level with the drag probe in the headless player: once the
# builder's tower has settled, a script casts a ray along -z at layer 8
# (whose blocks lie along z) through the layer's loosest block (the lowest
# friction class, as a player who feels the tower takes it), selects it as
# the game does before a drag (the picker readies the layers round it) and
# drags it out along +z on a spring joint from a kinematic handle moved at
# finger speed (4 units in 8 s), then holds it; the player quits after 15 s
# of game time at 50 frames a second. The block must have left the tower (it
# is 2.9 units long); the tower stands: it may sway under the probe's stiff
# spring, and a loose block near the top, which slides on next to no
# friction, may slide on the sway (no other block moves 25 cm), but no block
# sinks 2 cm, as it would when a layer falls; and two runs must log the same
# pose hash.
# Usage: vexil-tower-drag-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

run_tower_twice "$vexil" "$data" 750 'tower drag ' drag

read -r _ _ _ picked _ loosest _ out _ _ hash _ _ moved _ _ sank _ <"$work/drag1"
test "${picked:-none}" = "${loosest:-?}" && test "$picked" != none
check loosest-block $? "the ray picked ${picked:-nothing}, not the loosest block of layer 8: $(cat "$work/drag1")"
awk -v out="${out:-0}" 'BEGIN { exit !(out > 3.0) }'
check block-out $? "the block came out ${out:-?} units only: $(cat "$work/drag1")"
awk -v moved="${moved:-99}" 'BEGIN { exit !(moved < 25.0) }'
check tower-stays $? "another block moved ${moved:-?} cm: $(cat "$work/drag1")"
awk -v sank="${sank:-99}" 'BEGIN { exit !(sank < 2.0) }'
check tower-stands $? "another block sank ${sank:-?} cm: $(cat "$work/drag1")"
diff "$work/drag1" "$work/drag2" >/dev/null
check repeatable $? "two runs ended apart: $(cat "$work/drag1" "$work/drag2")"
echo "picked ${picked:-?}, out ${out:-?}, pose hash ${hash:-?}, others furthest ${moved:-?} cm, sank ${sank:-?} cm"

finish vexil-tower-drag
