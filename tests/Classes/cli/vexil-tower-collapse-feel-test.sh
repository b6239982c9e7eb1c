#!/usr/bin/env bash
# The stability watch over seeds of the classic game in the headless
# player: an untouched tower stands through its seconds of play with no
# collapse (the game stays in Pushing), and a top block knocked off the
# tower tilts the game exactly once and ends it (Collapsing, GameOver,
# Results). The untouched runs take 20 frames a second of game time (three
# physics steps a frame) so that two minutes of play stay short. Nothing
# drawn is looked at and no touch aimed: a small view, no aim lines.
# Usage: vexil-tower-collapse-feel-test.sh VEXIL DATA_FOLDER [FIRST-LAST seeds] [SECONDS] [JOBS]
set -u
vexil="$1"
data="$2"
seeds="${3:-1-50}"
seconds="${4:-120}"
jobs="${5:-3}"
here="$(dirname "$0")"
. "$here/checks.sh"

seq "${seeds%-*}" "${seeds#*-}" | sed 's/^/quiet /; p; s/^quiet /fall /' | xargs -P "$jobs" -L 1 sh -c \
    'fps=60; [ "$5" = quiet ] && fps=20
     VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_COLLAPSE=$5 VEXIL_TOWER_SEED=$6 VEXIL_FEEL_SECONDS="$4" "$1" \
        --data "$2" --headless --draw-screenshots-only --fixed-fps $fps --quit-after 20000 \
            --resolution 40x60 >"$3/$5-$6" 2>&1 </dev/null
     echo $? >"$3/$5-$6.status"' \
    _ "$vexil" "$data" "$work" "$seconds"

python3 - "$work" "${seeds%-*}" "${seeds#*-}" "$seconds" <<'PY'
import json, os, sys
work, first, last, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
failures = []
for seed in range(first, last + 1):
    for scene in ("quiet", "fall"):
        out = os.path.join(work, "%s-%d" % (scene, seed))
        status = open(out + ".status").read().strip() if os.path.exists(out + ".status") else "none"
        lines = open(out, errors="replace").read().splitlines() if os.path.exists(out) else []
        if status != "0" or any("Exception" in l for l in lines):
            failures.append("%s seed %d: exit %s %s" % (scene, seed, status, [l for l in lines if "Exception" in l][:2]))
            continue
        rows = [json.loads(l) for l in lines if l.startswith('{"observation"')]
        states = [r["state"] for r in rows if r["observation"] == "state"]
        if scene == "quiet":
            quiet = [r for r in rows if r["observation"] == "quiet"]
            if not quiet or quiet[0]["seconds"] < seconds or states[-1] != 5 or any(s >= 8 for s in states):
                failures.append("quiet seed %d: the untouched tower did not stand %g s: %s %s"
                                % (seed, seconds, states, quiet))
        else:
            tilts = [r for r in rows if r["observation"] == "tilt"]
            if len(tilts) != 1 or states.count(8) != 1 or states[-3:] != [10, 11, 12]:
                failures.append("fall seed %d: %d tilts, states %s" % (seed, len(tilts), states))
print("%d seeds of %g s untouched and of a knocked top block" % (last - first + 1, seconds))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check collapse-feel $? "see above"

finish vexil-tower-collapse-feel
