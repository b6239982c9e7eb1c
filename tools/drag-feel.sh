#!/usr/bin/env bash
# How the tower feels under a finger: seeded runs of the observer's copy of
# the tower level in the headless player, each pulling one middle block out
# through the game's own picker and dragger (the dragger's soft spring, the
# picker's preparation of the layers round the block). The finger goes down
# on the camera's end of the block 80 frames in, moves out along the block
# by 4.5 units at the run's speed, holds 1 s and lifts; the run ends 1 s
# later. A block is out when it travelled at least its own length along the
# pull; the tower stands when no other block sank 2 cm.
#
#   drag-feel.sh VEXIL DATA [--drags N] [--jobs J] [--check] [--frame-check FC]
#     N drags (default 40) of loose middle blocks (friction class 0) of
#     layers 2-15, the seed choosing the layer, at finger speeds 0.3 to
#     1.5 units a second in turn. A seed whose tower has no loose middle
#     block there is skipped: seeds are run in order until N had one, at
#     most a quarter more seeds than drags. With --check: exit 1 unless at least 90 %
#     come out and the tower stands in at least 95 %. With --frame-check the
#     first run that pulled its block out also writes a screenshot, whose
#     pixel at the block's place must show wood, not the sky. The drags
#     run in a small view (the finger is moved in the world and projected, so
#     the pull does not depend on the view's size): only the screenshot's run
#     draws at the full 320 x 480. The seeds of one speed share a player,
#     which builds each seed's tower after the last one's drag (a start
#     costs as much as a drag).
#   drag-feel.sh VEXIL DATA --layers [--seeds FIRST-LAST] [--jobs J] [--check]
#     The middle block of every layer 2-15, whatever its friction, at 0.5
#     and 1.5 units a second, for each seed (default 1-50): prints for each
#     layer how often its block came out; with --check exit 1 unless the
#     tower stands in every run. 1400 runs: about 25 minutes on 3 cores.
set -u
vexil="$1"
data="$2"
shift 2
drags=40 jobs=3 check=0 layers=0 first=1 last=50 framecheck=""
while [ $# -gt 0 ]; do
    case "$1" in
        --drags) drags="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --check) check=1; shift ;;
        --layers) layers=1; shift ;;
        --seeds) first="${2%-*}" last="${2#*-}"; shift 2 ;;
        --frame-check) framecheck="$2"; shift 2 ;;
        *) echo "drag-feel.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: seed speed [layer] name. The finger lifts 80 + (4.5 / speed + 1) s
# x 60 frames in; the run ends a second later.
run_one() {
    local frames
    frames="$(awk -v s="$2" 'BEGIN { printf "%d", 80 + (4.5 / s + 1) * 60 + 60 }')"
    VEXIL_TOWER_SEED="$1" VEXIL_FEEL="$2${3:+ $3}" "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --quit-after "$frames" --resolution 80x120 >"$work/$4" 2>&1 </dev/null
    echo "$?" >"$work/$4.status"
}
export -f run_one

# Seeds FIRST, FIRST + STEP, ... (COUNT of them) at one speed in one player:
# each seed's tower is built after the last one's run (the observer's
# rounds); each seed's lines are then split out as a run of its own.
run_rounds() { # first step count speed
    local frames
    frames="$(awk -v s="$4" 'BEGIN { printf "%d", 80 + (4.5 / s + 1) * 60 + 60 }')"
    VEXIL_TOWER_SEED="$1" VEXIL_ROUNDS="$3 $frames $2" VEXIL_FEEL="$4" "$vexil" --data "$data" --headless \
        --draw-screenshots-only --fixed-fps 60 --quit-after $((frames * $3)) --resolution 80x120 \
        >"$work/rounds-$1" 2>&1 </dev/null
    local status=$?
    bash "$tools/split-rounds.sh" "$work/rounds-$1" round "$1" "$work/run-"
    for k in $(seq 0 $(($3 - 1))); do
        echo "$status" >"$work/run-$(($1 + k * $2)).status"
        touch "$work/run-$(($1 + k * $2))"
    done
}
export -f run_rounds
tools="$(cd "$(dirname "$0")" && pwd)"
export vexil data work tools

# Whether a finished run found no loose middle block to pull (a skipped seed).
skipped_run() { # name
    [ "$(cat "$work/$1.status")" = 0 ] && grep -q '^{"observation": "pulled", "picks": 0' "$work/$1" \
        && ! grep -q '^{"observation": "feelBlock"' "$work/$1"
}

if [ "$layers" -eq 1 ]; then
    for seed in $(seq "$first" "$last"); do
        for layer in $(seq 2 15); do
            for speed in 0.5 1.5; do
                echo "$seed $speed $layer run-$seed-$layer-$speed"
            done
        done
    done | xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2" "$3"'
else
    # Seeds in order, as many at a time as drags are still wanted and an
    # eighth more (about one seed in ten has no loose middle block: a
    # batch of players that start for a seed or two costs more than a few
    # rounds that go unused), until enough had a loose middle block or the
    # quarter more are spent. The drags counted are the first N seeds' with
    # one, whatever the batches.
    speeds=(0.3 0.6 0.9 1.2 1.5)
    next=1 counted=0
    while [ "$counted" -lt "$drags" ] && [ "$next" -le $((drags + drags / 4)) ]; do
        batch_end=$((next + (drags - counted) * 9 / 8 - 1))
        [ "$batch_end" -gt $((drags + drags / 4)) ] && batch_end=$((drags + drags / 4))
        # A player for each speed: a start costs as much as a drag.
        for i in $(seq "$next" $((next + 4))); do
            [ "$i" -le "$batch_end" ] && echo "$i 5 $(((batch_end - i) / 5 + 1)) ${speeds[$(((i - 1) % 5))]}"
        done | xargs -P "$jobs" -L 1 bash -c 'run_rounds "$0" "$1" "$2" "$3"'
        for i in $(seq "$next" "$batch_end"); do
            skipped_run "run-$i" || counted=$((counted + 1))
        done
        next=$((batch_end + 1))
    done
fi

python3 - "$work" "$layers" "$check" "$drags" <<'PY'
import json, os, sys
work, by_layer, check, drags = sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1", int(sys.argv[4])
runs, failed, skipped = [], [], []
names = [n for n in os.listdir(work) if n.startswith("run-") and not n.endswith(".status")]
for name in sorted(names, key=lambda n: [int(p) if p.isdigit() else p for p in n.split("-")]):
    status = open(os.path.join(work, name + ".status")).read().strip()
    pulled = block = None
    for line in open(os.path.join(work, name), errors="replace"):
        if line.startswith('{"observation": "pulled"'):
            pulled = json.loads(line)
        if line.startswith('{"observation": "feelBlock"'):
            block = json.loads(line)
        if "Exception" in line:
            failed.append("%s: %s" % (name, line.strip()))
    if status == "0" and pulled is not None and pulled.get("picks") == 0 and block is None and not by_layer:
        skipped.append(name)
        continue
    if not by_layer and len(runs) >= drags:
        continue
    if status != "0" or pulled is None or block is None or "along" not in pulled:
        failed.append("%s: exit %s, no pull" % (name, status))
        continue
    out = pulled["along"] >= pulled["length"]
    stands = pulled["sinkCm"] < 2.0
    runs.append((name, block, pulled, out, stands))
    if not by_layer:
        print("%-8s layer %2d class %d speed %.1f along %6.3f others sank %6.3f cm furthest %7.3f cm%s%s"
              % (name, block["layer"], block["class"], block["speed"], pulled["along"], pulled["sinkCm"],
                 pulled["furthestCm"], "" if out else "  STUCK", "" if stands else "  FELL"))
if not runs:
    failed.append("no run finished")
elif by_layer:
    for layer in range(2, 16):
        mine = [r for r in runs if r[1]["layer"] == layer]
        for speed in (0.5, 1.5):
            these = [r for r in mine if abs(r[1]["speed"] - speed) < 1e-3]
            outs = [r for r in these if r[3]]
            loose = [r for r in these if r[1]["class"] == 0]
            print("layer %2d speed %.1f: out in %2d of %2d runs (loose blocks: %2d of %2d), fell %d"
                  % (layer, speed, len(outs), len(these), len([r for r in loose if r[3]]), len(loose),
                     len([r for r in these if not r[4]])))
    fell = [r[0] for r in runs if not r[4]]
    if fell:
        failed.append("the tower fell in %d runs: %s" % (len(fell), " ".join(fell[:10])))
else:
    out = sum(1 for r in runs if r[3]) / len(runs)
    stood = sum(1 for r in runs if r[4]) / len(runs)
    print("%d drags: out in %.0f %%, tower standing in %.0f %% (seeds without a loose middle block: %s)"
          % (len(runs), 100 * out, 100 * stood, " ".join(skipped) or "none"))
    if len(runs) < drags:
        failed.append("only %d of %d drags found a loose middle block" % (len(runs), drags))
    if out < 0.9:
        failed.append("only %.0f %% of the blocks came out" % (100 * out))
    if stood < 0.95:
        failed.append("the tower stood in only %.0f %% of the runs" % (100 * stood))
    first_out = next((r for r in runs if r[3] and r[4]), None)
    if first_out:
        json.dump({"name": first_out[0], "seed": int(first_out[0].split("-")[1]), "speed": first_out[1]["speed"]},
                  open(os.path.join(work, "shot.json"), "w"))
for failure in failed:
    print("FAILED: " + failure)
sys.exit(1 if failed and check else 0)
PY
status=$?

if [ -n "$framecheck" ] && [ "$layers" -eq 0 ]; then
    # The screenshot of a block pulled out: wood where the block lies.
    if [ ! -f "$work/shot.json" ]; then
        echo "FAILED: no block came out for the screenshot"
        status=1
    else
        read -r seed speed < <(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["seed"], d["speed"])' "$work/shot.json")
        frames="$(awk -v s="$speed" 'BEGIN { printf "%d", 80 + (4.5 / s + 1) * 60 + 60 }')"
        VEXIL_TOWER_SEED="$seed" VEXIL_FEEL="$speed" "$vexil" --data "$data" --headless --draw-screenshots-only \
            --fixed-fps 60 --quit-after "$frames" --screenshot "$work/shot.png" >"$work/shot" 2>&1 </dev/null
        pixel="$(python3 -c '
import json, sys
for line in open(sys.argv[1], errors="replace"):
    if line.startswith("{\"observation\": \"pulled\""):
        p = json.loads(line)
        x, y = p["screen"]
        print("%d,%d" % (round(x), 480 - 1 - round(y)), "%.2f" % p["fromAxis"])
' "$work/shot")"
        read -r at from <<<"$pixel"
        # Wood, lit or shaded, is far from the sky (140, 189, 237) in blue.
        if ! awk -v d="${from:-0}" 'BEGIN { exit !(d > 1.6) }'; then
            echo "FAILED: the pulled block lies ${from:-?} from the tower's axis, inside its column"
            status=1
        elif ! "$framecheck" pixels "$work/shot.png" 80 "$at=150,105,60"; then
            echo "FAILED: no wood at $at in the screenshot"
            status=1
        else
            echo "screenshot: wood at $at, the block ${from} from the tower's axis"
        fi
    fi
fi
exit "$status"
