#!/usr/bin/env bash
# The tower level's observer copy worked by replayed touches in the headless
# player, the observer standing in for the play scripts (it refreshes the
# pointer table first in the frame; a finger going down picks the block
# under it through the picking proxies, prepares its layers and starts the
# dragger). A first run logs where each block appears on the screen; the
# replay then aims at those places:
#   - taps at the centres of a sample of blocks select exactly those blocks,
#     and a block of friction class 3 lights pure red;
#   - taps on a block's long face 1.28 from its middle are side grabs, 1.42
#     from it end grabs;
#   - a finger held on the camera's end of a loose middle block and moved out
#     along the block pulls it out by at least its length; while held the
#     block has no gravity, drag 2 and angular drag 5, and on release they
#     come back; no other block sinks 2 cm; two runs end in one pose hash;
#   - a drag cancelled while the finger stays down ends at its next frame,
#     and a second begin during it changes nothing;
#   - bad touches (eleven fingers, positions off the screen, fingers that
#     miss every block) raise nothing, pick nothing and leave no drag.
# Usage: vexil-tower-touch-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # output replay frames
    VEXIL_OBSERVE=touch "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --quit-after "$3" \
        ${2:+--input-replay "$2"} >"$work/$1" 2>&1 </dev/null
}

run projections "" 75
check projection-status $? "exit status: $(tail -20 "$work/projections")"

# The replays and what they should do, from the projections.
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
HEIGHT = 480  # the headless screen; replays are in points from the top left
blocks = [json.loads(l) for l in open(work + "/projections") if l.startswith('{"observation": "block"')]
assert len(blocks) == 54, "%d block lines" % len(blocks)

def point(p):
    return "%.2f %.2f" % (p[0], HEIGHT - p[1])

lines, expect = [], {"taps": [], "sides": [], "drag": None}
frame = 80
# Taps at the centres of a sample of blocks, a class-3 block among them.
visible = [b for b in blocks if b["centreVisible"]]
sample = visible[::4][:5]
red = [b for b in visible if b["class"] == 3 and b not in sample][:1]
for b in sample + red:
    lines += ["%d touch down 1 %s" % (frame, point(b["centre"])), "%d touch up 1 %s" % (frame + 1, point(b["centre"]))]
    expect["taps"].append({"frame": frame, "index": b["index"], "class": b["class"]})
    frame += 10
# Grabs along one block's long face.
faced = [b for b in blocks if b["marksVisible"] and 3 <= b["layer"] <= 14][0]
for k, sides in enumerate(([1, 3], [1, 3], [0], [2])):
    p = faced["marks"][2 * k:2 * k + 2]
    lines += ["%d touch down 2 %s" % (frame, point(p)), "%d touch up 2 %s" % (frame + 1, point(p))]
    expect["sides"].append({"frame": frame, "index": faced["index"], "sides": sides})
    frame += 10
# The pull: down on the end of a loose middle block, out over 300 frames
# (4.5 units in 5 s), held for 30 frames, released.
loose = [b for b in blocks if b["middle"] and b["class"] == 0 and b["endVisible"] and 2 <= b["layer"] <= 15]
pulled = loose[0]
a, z = pulled["end"], pulled["out"]
lines.append("%d touch down 3 %s" % (frame, point(a)))
steps = 300
for s in range(1, steps + 1):
    t = s / steps
    lines.append("%d touch move 3 %s" % (frame + s, point([a[0] + (z[0] - a[0]) * t, a[1] + (z[1] - a[1]) * t])))
lines.append("%d touch up 3 %s" % (frame + steps + 30, point(z)))
expect["drag"] = {"frame": frame, "index": pulled["index"], "release": frame + steps + 30}
expect["quit"] = frame + steps + 120
open(work + "/replay.txt", "w").write("\n".join(lines) + "\n")
json.dump(expect, open(work + "/expect.json", "w"))

# Bad touches: eleven fingers in the sky, then off the screen, lifted; a
# finger that misses; one that goes down and up in one frame of its own.
bad = []
for f in range(11):
    bad.append("80 touch down %d %d 10" % (10 + f, 5 + 20 * f))
for f in range(11):
    bad.append("81 touch move %d %d -400" % (10 + f, 5 + 20 * f))
for f in range(11):
    bad.append("83 touch up %d %d -400" % (10 + f, 5 + 20 * f))
bad += ["90 touch down 30 5000 -5000", "91 touch move 30 -5000 9000", "92 touch up 30 -5000 9000"]
# A finger lifts and another goes down in the same frame: the new one takes
# the freed slot 0.
bad += ["100 touch down 40 5 10", "101 touch up 40 5 10", "101 touch down 41 25 10", "102 touch up 41 25 10"]
open(work + "/bad.txt", "w").write("\n".join(bad) + "\n")
PY
check replay-written $? "could not aim the replay: $(tail -5 "$work/projections")"
quit="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["quit"])' "$work/expect.json" 2>/dev/null || echo 600)"

for n in 1 2; do
    run "touch$n" "$work/replay.txt" "$quit"
    check "run-$n-status" $? "exit status: $(tail -20 "$work/touch$n")"
done
! grep -q 'Exception\|PhysicsKit\|PhysicsScene' "$work/touch1"
check no-errors $? "errors: $(grep -h -A3 'Exception\|PhysicsKit\|PhysicsScene' "$work/touch1" | head -8)"

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
expect = json.load(open(work + "/expect.json"))
failures = []

def read(name):
    rows = {}
    for line in open(work + "/" + name, errors="replace"):
        if line.startswith('{"observation"'):
            r = json.loads(line)
            rows.setdefault(r["observation"], []).append(r)
    return rows

one, two = read("touch1"), read("touch2")
picks = {p["frame"]: p for p in one.get("pick", [])}
for tap in expect["taps"]:
    p = picks.get(tap["frame"])
    if p is None or p["index"] != tap["index"]:
        failures.append("tap at block %d's centre (frame %d) picked %s" % (tap["index"], tap["frame"], p and p["index"]))
    elif tap["class"] == 3 and p["colour"] != [1, 0, 0, 1]:
        failures.append("class-3 block %d lit %s, not pure red" % (tap["index"], p["colour"]))
for grab in expect["sides"]:
    p = picks.get(grab["frame"])
    if p is None or p["index"] != grab["index"] or p["side"] not in grab["sides"]:
        failures.append("face grab at frame %d: %s, expected block %d on side %s"
                        % (grab["frame"], p, grab["index"], grab["sides"]))
drag = picks.get(expect["drag"]["frame"])
if drag is None or drag["index"] != expect["drag"]["index"]:
    failures.append("the pull picked %s, not block %d" % (drag and drag["index"], expect["drag"]["index"]))
elif not (drag["dragging"] and drag["gravity"] is False and drag["drag"] == 2 and drag["angularDrag"] == 5):
    failures.append("while held: %s" % drag)
releases = [r for r in one.get("release", []) if r["index"] == expect["drag"]["index"]
            and r["frame"] > expect["drag"]["frame"]]
if not releases or not (releases[0]["gravity"] and releases[0]["drag"] != 2 and releases[0]["angularDrag"] != 5
                        and not releases[0]["connected"]):
    failures.append("on release: %s" % (releases[:1] or "no release line"))
elif releases[0]["frame"] > expect["drag"]["release"] + 2:
    failures.append("the drag ended at frame %d, the finger lifted at %d" % (releases[0]["frame"], expect["drag"]["release"]))
# The line logged when the player quit.
pulled = (one.get("pulled") or [{}])[-1]
if not pulled.get("along", 0) >= pulled.get("length", 99):
    failures.append("the pulled block came out %s along the pull, less than its length %s"
                    % (pulled.get("along"), pulled.get("length")))
if not pulled.get("sinkCm", 99) < 2:
    failures.append("another block sank %s cm" % pulled.get("sinkCm"))
if (two.get("pulled") or [{}])[-1].get("hash") != pulled.get("hash"):
    failures.append("two runs ended apart: %s %s" % (pulled.get("hash"), (two.get("pulled") or [{}])[-1].get("hash")))
print("pulled block %s: travel %.3f, along %.3f (length %.3f), others sank %.3f cm, furthest %.3f cm, hash %s"
      % (pulled.get("index"), pulled.get("travel", 0), pulled.get("along", 0), pulled.get("length", 0),
         pulled.get("sinkCm", 0), pulled.get("furthestCm", 0), pulled.get("hash")))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check touch-play $? "see above"

# The pull again, cancelled 30 frames in while the finger stays down: a
# second begin changes nothing, the drag ends the next frame with gravity
# and damping back, and the finger held on picks nothing more.
cancel_at="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["drag"]["frame"] + 30)' "$work/expect.json")"
VEXIL_CANCEL_FRAME="$cancel_at" run cancel "$work/replay.txt" "$((cancel_at + 40))"
check cancel-status $? "exit status: $(tail -20 "$work/cancel")"
python3 - "$work/cancel" "$cancel_at" <<'PY'
import json, sys
rows = {}
for line in open(sys.argv[1], errors="replace"):
    if line.startswith('{"observation"'):
        r = json.loads(line)
        rows.setdefault(r["observation"], []).append(r)
at = int(sys.argv[2])
cancel = (rows.get("cancel") or [{}])[0]
after = [r for r in rows.get("release", []) if r["frame"] > at]
picks = [p for p in rows.get("pick", []) if p["frame"] > at]
ok = (cancel.get("frame") == at and cancel.get("sameAfterSecondBegin") is True and cancel.get("held") is True
      and len(after) == 1 and after[0]["frame"] == at + 1 and after[0]["held"] is True
      and after[0]["gravity"] is True and after[0]["drag"] != 2 and not after[0]["connected"]
      and after[0]["cancelRequested"] is False and not picks)
if not ok:
    print("FAILED: cancel %s, releases after it %s, picks after it %s" % (cancel, after, picks))
sys.exit(0 if ok else 1)
PY
check cancel $? "see above"

run bad "$work/bad.txt" 120
check bad-status $? "exit status: $(tail -20 "$work/bad")"
! grep -q 'Exception' "$work/bad"
check bad-no-exception $? "$(grep -A3 Exception "$work/bad" | head -8)"
! grep -q '"observation": "pick"' "$work/bad"
check bad-no-pick $? "$(grep '"observation": "pick"' "$work/bad")"
[ "$(grep -c '"observation": "pulled"' "$work/bad")" -eq 1 ] && grep -q '"observation": "pulled", "picks": 0' "$work/bad"
check bad-no-drag $? "$(grep '"observation": "pulled"' "$work/bad")"
# The pointer table through the replay: eleven fingers fill the ten slots,
# all come up together; a slot freed and taken in one frame stays held.
python3 - "$work/bad" <<'PY'
import json, sys
frames = {}
for line in open(sys.argv[1], errors="replace"):
    if line.startswith('{"observation": "pointerFrame"'):
        r = json.loads(line)
        frames[r["frame"]] = (r["count"], r["held"], r["pressed"], r["released"])
want = {80: (10, 1023, 1023, 0), 81: (10, 1023, 0, 0), 83: (0, 0, 0, 1023),
        100: (1, 1, 1, 0), 101: (1, 1, 0, 0), 102: (0, 0, 0, 1)}
bad = {f: frames.get(f) for f, w in want.items() if frames.get(f) != w}
for f in sorted(bad):
    print("FAILED: pointer table at frame %d: %s, expected %s (count, held, pressed, released)" % (f, bad[f], want[f]))
sys.exit(1 if bad else 0)
PY
check bad-pointer-table $? "see above"

finish vexil-tower-touch
