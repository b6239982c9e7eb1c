#!/usr/bin/env bash
# The tower feel over seeds: for each seed of the scripts' random numbers
# (which lay out the tower's jitter and deal its grades), the headless player
# runs the observer's test copy of the tower level for SECONDS of game time
# at 60 frames a second, once with the quiet layers fused into runs and once
# without. Each run must end with the tower standing: no block more than
# 2 cm from where it was once the tower had settled (1 s after the build).
# The first seed runs a third time to show that one seed gives one pose
# hash. Prints one line per run, then the mean frame time with fusing on
# and off and their ratio.
# Usage: tower-feel.sh VEXIL DATA_FOLDER [--seeds FIRST-LAST] [--jobs N]
#                      [--seconds S] [--resolution WxH] [--check]
# With --check the exit status is 1 when any run failed. --resolution sets
# the view (the player's 320 x 480 by default): the tower's course does not
# depend on it, but a small view leaves the frame times to the physics and
# the scripts.
set -u
vexil="$1"
data="$2"
shift 2
first=1 last=100 jobs=3 seconds=60 check=0 resolution=320x480
while [ $# -gt 0 ]; do
    case "$1" in
        --seeds) first="${2%-*}" last="${2#*-}"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --resolution) resolution="$2"; shift 2 ;;
        --check) check=1; shift ;;
        *) echo "tower-feel.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frames=$((seconds * 60))

# One run: seed, fusing (1 or 0), output name.
run_one() {
    VEXIL_TOWER_SEED="$1" VEXIL_TOWER_FUSING="$2" "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --quit-after "$frames" --resolution "$resolution" >"$work/$3" 2>&1 </dev/null
    echo "$?" >"$work/$3.status"
}
export -f run_one
export vexil data frames work resolution

{
    for seed in $(seq "$first" "$last"); do
        echo "$seed 1 on-$seed"
        echo "$seed 0 off-$seed"
    done
    echo "$first 1 again-$first"
} | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2"'

python3 - "$work" "$first" "$last" "$check" <<'PY'
import json, os, re, sys
work, first, last, check = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1"
frame = re.compile(r"^Frame time over \d+ frames after the first: mean ([0-9.]+) ms")
failed = []
means = {"on": [], "off": []}
hashes = {}
for name in ["on-%d" % s for s in range(first, last + 1)] + ["off-%d" % s for s in range(first, last + 1)] + \
        ["again-%d" % first]:
    stands, mean = None, None
    with open(os.path.join(work, name), errors="replace") as out:
        for line in out:
            if line.startswith('{"observation": "stands"'):
                stands = json.loads(line)
            m = frame.match(line)
            if m:
                mean = float(m.group(1))
    status = open(os.path.join(work, name + ".status")).read().strip()
    if stands is None or mean is None or status != "0":
        failed.append("%s: exit %s, no stands or frame-time line" % (name, status))
        continue
    ok = stands["settled"] and stands["furthestCm"] < 2.0
    print("%-10s seed %3d fusing %-3s furthest %7.3f cm fused layers %2d hash %s %.3f ms/frame%s"
          % (name, stands["seed"], "on" if stands["fusing"] else "off", stands["furthestCm"],
             stands["fusedLayers"], stands["hash"], mean, "" if ok else "  FELL"))
    if not ok:
        failed.append("%s: a block moved %.3f cm" % (name, stands["furthestCm"]))
    if stands["fusing"] and not name.startswith("again"):
        if stands["fusedLayers"] == 0:
            failed.append("%s: no layer was fused" % name)
    hashes[name] = stands["hash"]
    if not name.startswith("again"):
        means[name.split("-")[0]].append(mean)
if hashes.get("on-%d" % first) != hashes.get("again-%d" % first):
    failed.append("seed %d gave two pose hashes: %s and %s"
                  % (first, hashes.get("on-%d" % first), hashes.get("again-%d" % first)))
if means["on"] and means["off"]:
    on, off = sum(means["on"]) / len(means["on"]), sum(means["off"]) / len(means["off"])
    print("mean frame time: fusing on %.3f ms, off %.3f ms, ratio on/off %.2f over %d seeds"
          % (on, off, on / off, len(means["on"])))
for failure in failed:
    print("FAILED: " + failure)
print("tower feel: %d seeds, %d failures" % (last - first + 1, len(failed)))
sys.exit(1 if failed and check else 0)
PY
