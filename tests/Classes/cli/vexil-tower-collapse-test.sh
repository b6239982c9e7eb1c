#!/usr/bin/env bash
# The tower falls, in the headless player's classic game: scripted scenes
# of the observer (CollapseCases), each on a fresh game, then a game played
# end to end. A top block knocked off and falling beside the tower tilts
# the game once, aimed at the block, from layer 9 of 18, without a push; a
# second falling block changes nothing; the picker's held block falling
# does not tilt it (its landing still ends play); the upper tower moved
# off layer 9 tilts towards its offset from layer 9, pushed. The sweep's
# first step leaves the wobble at 0.54 and a sweep visits layers 17 to 1;
# a block tipped by 15 degrees slides without friction and grips again at
# 10. The tilt's numbers: gravity eased and pushed, the stored direction
# and the camera's pivot, heading and yaw candidates, a zero turn's yaw
# step, an unaimed collapse, elapsed time exactly 8 still tilting; a
# sleeping tower moves under the collapse's gravity. Blocks dropped on the
# ground: one of the bottom layer is silent, one of layer 1 while pushing
# collapses the game and knocks, one during Results only knocks; the
# contact lines start at the contact points, three a point. The height
# marker: its start leaves the camera alone; Show(18) then Hide gives the
# camera back its four targets and leaves the yaw at 225; shown, its label
# counts 2, 4, ... up to 18 and its bar is drawn beside the tower. End to end: one turn
# played by touches, then the upper layers thrown off: Tilting,
# Collapsing, GameOver with the top layer recorded, Results; 3 s into the
# fall the screenshot shows blocks lying beyond the plinth.
# The fall is heard: the mix of its 3 s holds wooden knocks; and the game
# audio's channels keep their rules in the mix.
# Usage: vexil-tower-collapse-test.sh VEXIL DATA_FOLDER FRAME_CHECK SOUNDS_FOLDER
set -u
vexil="$1"
data="$2"
frame_check="$3"
sounds="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

scenes="top held upper tilt sleep impact"
VEXIL_OBSERVE=play VEXIL_MARKER=1 "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
    --quit-after 700 --screenshot "$work/marker.png" >"$work/marker" 2>&1 </dev/null &
marker=$!
# The scenes look at no pixel and aim no touch: a small view, no aim lines.
printf '%s\n' $scenes | xargs -P 3 -I{} sh -c \
    'VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_COLLAPSE={} "$1" --data "$2" --headless --draw-screenshots-only \
        --fixed-fps 60 --quit-after 700 \
        --resolution 40x60 >"$3/{}" 2>&1 </dev/null; echo $? >"$3/{}.status"' _ "$vexil" "$data" "$work"
for s in $scenes; do
    test "$(cat "$work/$s.status")" = 0 && ! grep -q Exception "$work/$s"
    check "$s-run" $? "exit $(cat "$work/$s.status"): $(grep -A3 Exception "$work/$s" | head -8)"
done

wait "$marker"
test $? = 0 && ! grep -q Exception "$work/marker"
check marker-run $? "$(grep -A3 Exception "$work/marker" | head -8; tail -5 "$work/marker")"

python3 - "$work" <<'PY'
import json, math, sys
work = sys.argv[1]
failures = []

def rows(scene):
    return [json.loads(l) for l in open("%s/%s" % (work, scene), errors="replace") if l.startswith('{"observation"')]

def of(scene, kind):
    return [r for r in rows(scene) if r["observation"] == kind]

def expect(ok, message):
    if not ok:
        failures.append(message)

def near(a, b, tol=1e-4):
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(near(x, y, tol) for x, y in zip(a, b))
    return a is not None and abs(a - b) <= tol

def states(scene):
    return [r["state"] for r in of(scene, "state")]

# A top block off the tower: one tilt, aimed at the block, layer 9, no push;
# the second block changes nothing; the game ends.
tilts = of("top", "tilt")
expect(len(tilts) == 1 and states("top").count(8) == 1, "top: exactly one tilt: %s %s" % (tilts, states("top")))
if tilts:
    t = tilts[0]
    b = t["block"]
    h = math.hypot(b[0], b[2])
    expect(t["active"] is False and t["layer"] == 9 and t["previous"] == 5
           and near(t["direction"], [b[0] / h, 0, b[2] / h], 0.02),
           "top: aimed at the block from layer 9 without a push: %s" % t)
expect(states("top")[-3:] == [10, 11, 12], "top: Collapsing, GameOver, Results: %s" % states("top"))
sweep = (of("top", "sweep") or [{}])[0]
expect(near(sweep.get("wobbleAfterFirstStep"), 0.54) and sweep.get("visited") == list(range(17, 0, -1)) + [17],
       "sweep: wobble 0.54 after the first step, layers 17 to 1: %s" % sweep)
expect(sweep.get("tipped") == [0, 0, 0] and near(sweep.get("back"), sweep.get("classFrictions", [])),
       "sweep: no friction nor drag at 15 degrees, the class's again at 10: %s" % sweep)

# The held block: no tilt; its landing still ends play.
expect(8 not in states("held") and 10 in states("held"), "held: no tilt, collapsing on landing: %s" % states("held"))

# The upper tower off its support: tilt aimed along +x from layer 9, pushed.
up = of("upper", "tilt")
expect(len(up) == 1 and up[0]["active"] is True and up[0]["layer"] == 9
       and near(up[0]["direction"], [1, 0, 0], 0.05), "upper: pushed tilt from layer 9 along +x: %s" % up)

# The tilt's numbers.
c = (of("tilt", "tiltCases") or [{}])[0]
want = {"updated0": [0, -31.08375, 0], "begun1": [52, -9.81, 0], "updated1": [50.96, -31.08375, 0],
        "stored2": [0.6, 0, 0.8], "stored3": [0, 0, 0], "begun3": [0, -9.81, 0], "updated3": [0, -31.08375, 0],
        "heading0": 90.01698, "heading3": 0, "yaw3": 225, "candidateHeading": 90.01698,
        "chosen": [225.01698, 315.01698, 225.01698], "steps": [1, -1, -1], "settledStep": -1}
for k, v in want.items():
    expect(near(c.get(k), v, 1e-3), "tilt: %s is %s, expected %s" % (k, c.get(k), v))
expect(near(c.get("pivot2", [0, 0, 0])[0], 3) and near(c.get("pivot2", [0, 0, 0])[2], 4),
       "tilt: (3, 0, 4) moves the pivot to x 3, z 4: %s" % c.get("pivot2"))
expect(near(c.get("look1", [0, 0])[1], 7.8) and near(c.get("look3", [0, 0])[1], 1.42),
       "tilt: layer 10 looks at 7.8, the unaimed layer -1 at 1.42: %s %s" % (c.get("look1"), c.get("look3")))
expect(c.get("unsettledKept") is True and c.get("mode3Kept") is True, "tilt: the yaw keeps still: %s" % c)
el = {r["frame"]: r for r in of("tilt", "elapsed")}
expect(el.get(1, {}).get("elapsed") == 8 and el.get(1, {}).get("state") == 8 and el.get(2, {}).get("state") == 10,
       "tilt: elapsed exactly 8 stays tilting, the frame after goes on: %s" % el)

# A sleeping tower moves.
asleep, woken = of("sleep", "asleep"), of("sleep", "woken")
expect(asleep and asleep[0]["count"] == 54 and woken and woken[0]["moved"] >= 40 and woken[0]["finite"],
       "sleep: the sleeping tower moves under the tilt's gravity: %s %s" % (asleep, woken))
# Blocks dropped on the ground.
imp = {r["frame"]: r for r in of("impact", "impact")}
i0, i40, i80 = imp.get(0, {}), imp.get(40, {}), imp.get(80, {})
res = sorted([r for r in of("impact", "impact") if r["frame"] > 80], key=lambda r: r["frame"])
expect(i40.get("state") == 5 and i40.get("plays") == i0.get("plays") and i40.get("soundPlays") == i0.get("soundPlays"),
       "impact: a bottom-layer block lands silently and play goes on: %s %s" % (i0, i40))
expect(i80.get("state") == 10 and i80.get("plays", 0) > i40.get("plays", 0) and 8 not in states("impact")[:3],
       "impact: a layer-1 block landing while pushing collapses the game, with a knock: %s %s" % (i80, states("impact")))
expect(len(res) == 2 and all(r["state"] == 12 for r in res) and res[1]["plays"] > res[0]["plays"],
       "impact: during Results a landing only knocks: %s" % res)
for r in [i40, i80] + res:
    p, n = r.get("lastPoint", [0, 9, 0]), r.get("lastNormalEnd", [0, 0, 0])
    expect(r.get("lastLines") == 3 * r.get("lastContacts", -1) and abs(p[1]) < 0.02
           and near([n[k] - p[k] for k in range(3)], [0, -0.1, 0], 1e-3),
           "contact lines: three a point, from the contact point on the ground: %s" % r)
expect(res and res[-1].get("lines", 0) > 0, "contact lines drawn: %s" % res)

# The height marker.
start = (of("marker", "markerStart") or [{}])[0]
expect(start.get("present") is True and start.get("enabled") is False and start.get("targetDistance", 0) > 0,
       "marker: added to the classic game, hidden, the camera's distance left alone: %s" % start)
t = (of("marker", "markerTargets") or [{}])[0]
b, sh, af = t.get("before", []), t.get("shown", []), t.get("after", [])
expect(len(sh) == 9 and near(sh[0], 0) and near(sh[2], 0) and near(sh[4], 8.12) and near(sh[6:], [30, 14, 225]),
       "marker: the overview while shown: %s" % sh)
expect(len(af) == 9 and near(af[:8], b[:8]) and near(af[8], 225) and t.get("enabled") is False,
       "marker: hidden, the four targets come back and the yaw stays 225: %s %s" % (b, af))
shown = sorted(of("marker", "marker"), key=lambda r: r["frame"])
# Before its first update the label reads its quad's name.
texts = [r["text"] for r in shown if ": " in r["text"]]
numbers = [int(x.split(": ")[1]) for x in texts]
expect(texts[:2] == ["Best: 2", "Best: 4"] and numbers == sorted(numbers) and numbers[-1] == 18
       and all(r["anchor"] == 8 for r in shown), "marker: the label counts 2, 4, ... 18: %s" % texts)
if shown:
    first18 = [r["shown"] for r in shown if r["text"].endswith(": 18")][:1]
    expect(first18 and first18[0] + 0.2 >= 18 and all(r["shown"] + 0.2 < 18 for r in shown if r["text"] and not r["text"].endswith(": 18")),
           "marker: 18 from the first frame in which the bar reaches it: %s" % first18)
    last = shown[-1]
    with open(work + "/marker.region", "w") as f:
        f.write("%d,%d,4,4" % (last["barMiddle"][0] - 2, 480 - last["barMiddle"][1] - 2))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check scenes $? "see above"
# The bar, in the marker's own colour (unlit), where its middle shows.
"$frame_check" region "$work/marker.png" 12 "$(cat "$work/marker.region" 2>/dev/null || echo 0,0,1,1)=217,38,26"
check marker-bar-drawn $? "the bar's middle $(cat "$work/marker.region" 2>/dev/null)"

# End to end: one turn by touches, then the upper layers thrown off.
python3 "$here/tower-turns.py" "$vexil" "$data" "$work" --turns 1 >"$work/summary" 2>&1
check turn-played $? "$(cat "$work/summary")"
cp "$work/replay.txt" "$work/end.replay"
env VEXIL_OBSERVE=play VEXIL_COLLAPSE=knock "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
    --quit-after 2400 --input-replay "$work/end.replay" >"$work/end" 2>&1 </dev/null &
end=$!
env VEXIL_OBSERVE=play VEXIL_COLLAPSE=knock VEXIL_QUIT_INTO_COLLAPSE=3 "$vexil" --data "$data" --headless \
    --draw-screenshots-only \
    --fixed-fps 60 --quit-after 2400 --input-replay "$work/end.replay" --screenshot "$work/fall.png" \
    --audio-mix "$work/fall.wav" >"$work/fall" 2>&1 </dev/null
check fall-run $? "$(tail -20 "$work/fall")"
python3 "$here/audio-mix.py" knocks "$work/fall.wav" "$sounds/music.wav" 3
check fall-knocks $? "see above"

# The channels' rules, heard: a knock asked for again while it plays is not
# started again, the overlapping call starts a second copy, sound 6 of the
# in-game set plays nothing.
VEXIL_OBSERVE=sounds "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --quit-after 400 \
    --resolution 64x64 --audio-mix "$work/sounds.wav" >"$work/sounds" 2>&1 </dev/null
check sounds-run $? "$(tail -20 "$work/sounds")"
python3 "$here/audio-mix.py" channels "$work/sounds.wav" "$sounds/music.wav" "$sounds/game03.wav" "$work/sounds"
check sound-channels $? "see above"
wait "$end"
check end-run $? "$(tail -20 "$work/end")"

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
failures = []

def rows(name):
    return [json.loads(l) for l in open("%s/%s" % (work, name), errors="replace") if l.startswith('{"observation"')]

end = rows("end")
states = [r["state"] for r in end if r["observation"] == "state"]
turns = [r for r in end if r["observation"] == "turn"]
if len(turns) != 1:
    failures.append("one turn played before the knock: %s" % turns)
fall = states[states.index(5, states.index(7)) + 1:] if 7 in states and 5 in states[states.index(7):] else []
if not fall or fall[0] != 8 or fall[-3:] != [10, 11, 12] or any(s not in (8, 10, 11, 12) for s in fall):
    failures.append("after the knock: Tilting, Collapsing, GameOver, Results: %s" % states)
over = [r for r in end if r["observation"] == "gameOver"]
if not over or over[0]["finalTopLayer"] != over[0]["top"] or over[0]["top"] != 18 or over[0]["finalTime"] <= 0:
    failures.append("GameOver records the top layer and the minutes: %s" % over)
fallen = [r for r in rows("fall") if r["observation"] == "fallen"]
with open(work + "/fallen.regions", "w") as f:
    pts = fallen[0]["points"] if fallen else []
    for k in range(0, len(pts), 2):
        if 4 < pts[k] < 316 and 4 < pts[k + 1] < 476:
            f.write("%d,%d,3,3\n" % (pts[k] - 1, 480 - pts[k + 1] - 1))
if not fallen or fallen[0]["sinceFall"] != 180:
    failures.append("the screenshot 3 s into the fall: %s" % fallen)
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check end-to-end $? "see above"

sky=140,189,237
regions=()
while read -r region; do regions+=("$region!$sky"); done <"$work/fallen.regions"
test "${#regions[@]}" -ge 1 && "$frame_check" region "$work/fall.png" 12 "${regions[@]}"
check fallen-blocks-drawn $? "regions ${regions[*]:-none} of the screenshot"

finish vexil-tower-collapse
