#!/usr/bin/env bash
# A classic game played turn after turn in the headless player with a touch
# replay (tower-turns.py aims each touch from the log of the run before):
# Idle, then Ready with the tower built and the banner up, then Pushing on
# the 31st frame of Ready; three turns, each a tap that selects a middle
# block (framing, then selected), a tap on its end released within 8 frames
# that pushes it out (the second turn first holds its finger: the 9th held
# frame starts a drag, the block stays in), the carry (placing 26 frames
# after returning) and a tap that drops the hovering block on top: the
# first block of the new layer lies above the middle block turned 90
# degrees, the third completes the layer and sends event 4 once. The
# screenshot shows wood where the placed blocks are. Then, on the same
# replay: started near ten minutes, a move earns a badge, shown on the
# badge panel through the next turn; time scaled below 0.1 runs no phase
# while the pointers refresh, and the unused states do nothing; a placed
# block moved outside the play area is put back; bad touches (three
# fingers, a swipe off the screen, a tap during the banner) select nothing;
# the controller's cases in play.
# Usage: vexil-tower-turns-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$1"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

python3 "$here/tower-turns.py" "$vexil" "$data" "$work" --turns 3 --hold 2 --screenshot "$work/frame.png" \
    >"$work/summary" 2>&1
check turns-played $? "$(cat "$work/summary")"
cp "$work/final" "$work/first-final" 2>/dev/null

python3 - "$work/final" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
failures = []

def of(kind):
    return [r for r in rows if r["observation"] == kind]

def expect(ok, message):
    if not ok:
        failures.append(message)

states = [(r["frame"], r["state"]) for r in of("state")]
expect(states[:2] == [(states[0][0], 2), (states[0][0] + 31, 5)] and of("state")[0]["previous"] == 0,
       "Idle, Ready, then Pushing on the 31st frame of Ready: %s" % states[:3])
ready = of("state")[0]
expect(ready["layerCount"] == 18, "the tower is built on entering Ready: %s" % ready)
# (vexil.Hud sees the banner and the touch ring drawn.)
hud = [(r["frame"], r["call"]) for r in of("hud")]
expect((states[0][0], "BannerShown") in hud and (states[1][0], "BannerHidden") in hud,
       "the banner shows with Ready and goes with it: %s" % hud[:8])
# Every Returning is followed by Placing 26 frames later, and every Placing
# by Pushing again.
for i, (frame, state) in enumerate(states):
    if state == 6:
        expect(i + 1 < len(states) and states[i + 1] == (frame + 26, 7),
               "the hand-over to the placer on the 26th frame of the carry: %s" % states[i:i + 2])
    if state == 7:
        expect(i + 1 < len(states) and states[i + 1][1] == 5, "placing ends in pushing: %s" % states[i:i + 2])
expect([s for _, s in states].count(7) == 3, "three placements: %s" % states)
push = of("push")
taps = [p for p in push if p["state"] == 5]
expect(all(p["pressFrames"] == 1 for p in taps), "a press starts at one frame: %s" % taps)
drags = [p for p in push if p["state"] == 2]
expect(len(drags) == 1 and drags[0]["pressFrames"] == 9 and drags[0]["dragging"],
       "the 9th held frame starts the one drag: %s" % drags)
pushes = [p for p in push if p["state"] == 6 and p["previous"] == 5]
expect(len(pushes) == 3, "three pushes: %s" % pushes)
for p in push:
    if p["state"] == 3:
        nxt = [q for q in push if q["frame"] > p["frame"]][:1]
        expect(nxt and nxt[0]["state"] == 1 and nxt[0]["selected"] == p["selected"],
               "framing is followed by the block selected: %s %s" % (p, nxt))
events = [r["code"] for r in of("event")]
expect(events.count(4) == 1, "event 4 once: %s" % events)
expect(events.count(16) == 3 and events.count(14) == 1, "three blocks out (16), one drag from an end (14): %s" % events)
turns = of("turn")
expect([(t["layer"], t["slot"]) for t in turns] == [(18, 0), (18, 1), (18, 2)], "placed on layer 18: %s" % turns)
if turns:
    first = turns[0]
    d = first["overMiddle"]
    expect(abs(d[0]) < 0.1 and abs(d[2]) < 0.1 and 0.5 < d[1] < 0.65 and abs(first["yawToMiddle"] - 90) < 3,
           "the first block of the new layer above the middle block, turned 90 degrees: %s" % first)
    four = [r for r in of("event") if r["code"] == 4]
    expect(four and four[0]["frame"] == turns[2]["frame"], "event 4 with the third placement: %s" % four)
play = (of("play") or [{}])[-1]
expect(play.get("stands") is True and play.get("state") == 5 and play.get("top") == 19,
       "after three turns the tower stands, play goes on, 19 layers: %s" % play)
expect(play.get("forces") == [2950, 2250, 1250, 1250], "push forces at layers 0, 7, 17, 25: %s" % play.get("forces"))
with open(sys.argv[1] + ".points", "w") as f:
    pts = play.get("placedPoints", [])
    for k in range(0, len(pts), 3):
        if 4 < pts[k] < 316 and 4 < pts[k + 1] < 476:
            f.write("%d,%d,5,5\n" % (pts[k] - 2, 480 - pts[k + 1] - 2))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check turn-course $? "see above"

# The screenshot: the placed blocks show where they lie (not the sky).
sky=140,189,237
regions=()
while read -r region; do regions+=("$region!$sky"); done <"$work/final.points"
test "${#regions[@]}" -ge 1 && "$frame_check" region "$work/frame.png" 12 "${regions[@]}"
check placed-blocks-drawn $? "regions ${regions[*]:-none} of the screenshot"

replay="$work/replay.txt"
# The runs after the first look at no pixel and no screen point: but for the
# repeat, which has to end exactly as the first run did, they take a view a
# quarter the size, their replays' points scaled to it (the touches land
# where they would), and the play log leaves out its aim lines.
run() { # name quit-after environment...
    local name="$1" quit="$2" view=(--resolution 80x120)
    shift 2
    if [ "$name" = again ]; then
        view=()
    else
        awk '$2 == "touch" { $5 = sprintf("%.4f", $5 / 4); $6 = sprintf("%.4f", $6 / 4) } { print }' \
            "$work/$name.replay" >"$work/$name.scaled" && mv "$work/$name.scaled" "$work/$name.replay"
        set -- VEXIL_PLAY_AIM=0 "$@"
    fi
    env VEXIL_OBSERVE=play "$@" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --quit-after "$quit" ${view[@]+"${view[@]}"} --input-replay "$work/$name.replay" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-no-exception" $? "$(grep -A3 Exception "$work/$name" | head -8)"
}

# Repeatable: the same replay ends in the same pose.
cp "$replay" "$work/again.replay"
last="$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).read().splitlines()[-1])["lastFrame"])' "$work/summary")"
run again "$last"
test "$(grep '"observation": "play"' "$work/again" | sed 's/"frame": [0-9]*, //')" = \
     "$(grep '"observation": "play"' "$work/first-final" | sed 's/"frame": [0-9]*, //')"
check repeatable $? "two runs ended apart: $(grep -h '"observation": "play"' "$work/again" "$work/first-final")"

# The same turns near the end of a long game: a move ends past ten minutes
# and earns its badge. The badge panel shows it as the next turn begins,
# captioned with the badge's title, and is cleared when the turn after
# begins.
cp "$replay" "$work/badge.replay"
run badge "$last" VEXIL_PLAY_MINUTES=9.95
python3 - "$work/badge" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
turns = [r["frame"] for r in rows if r["observation"] == "state" and r["state"] == 5]
panel = [(r["frame"], r["shown"], r["caption"], r["badge"]) for r in rows if r["observation"] == "badgePanel"]
# The first line is the display as it starts: nothing shown.
changes = panel[1:]
events = [r["frame"] for r in rows if r["observation"] == "event" and r["code"] == 8]
shown = changes[0] if changes else None
k = turns.index(shown[0]) if shown and shown[0] in turns else -1
ok = (panel and panel[0][1] is False and len(changes) == 2 and shown[1:] == (True, "Ten Minutes", True)
      and 0 < k < len(turns) - 1 and events == [shown[0]]
      and changes[1] == (turns[k + 1], False, "", False))
if not ok:
    print("FAILED: turns begin at %s, the badge panel %s, badges shown at %s" % (turns, panel, events))
sys.exit(0 if ok else 1)
PY
check badge-panel $? "see above"

# Time nearly stopped from frame 36 to 56, a tap on a block at 40: the
# pointer table sees it, nothing selects.
first_tap="$(head -1 "$replay" | cut -d' ' -f5-6)"
printf '40 touch down 1 %s\n41 touch up 1 %s\n' "$first_tap" "$first_tap" >"$work/pause.replay"
run pause 100 VEXIL_TIME_SCALE_FRAME=36
python3 - "$work/pause" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
paused = [r for r in rows if r["observation"] == "paused"]
unused = [r for r in rows if r["observation"] == "unusedStates"]
during = [r for r in rows if r["observation"] in ("push", "state", "placer") and 36 < r["frame"] < 56]
ok = paused and paused[0]["pointerSeenAt"] >= 40 and unused and unused[0]["kept"] and not during
if not ok:
    print("FAILED: paused %s, unused states %s, changes while paused %s" % (paused, unused, during))
sys.exit(0 if ok else 1)
PY
check time-stopped $? "see above"

# The first turn again, its hovering block moved to x = 8: put back.
head -4 "$replay" >"$work/far.replay"
run far 260 VEXIL_FAR_DROP=1
python3 - "$work/far" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
far = [r for r in rows if r["observation"] == "farDrop"]
# Put back on its spot (the placer starts over: the camera settling, or
# already settled and idle again).
ok = far and abs(far[0]["position"][0]) < 0.5 and abs(far[0]["position"][2]) < 0.5 and far[0]["placer"] in (0, 3)
if not ok:
    print("FAILED: a block outside the play area: %s" % far)
sys.exit(0 if ok else 1)
PY
check far-drop-put-back $? "see above"

# Bad touches: a tap during the banner, three fingers in the sky, a swipe
# off the screen: nothing is selected, play goes on.
cat >"$work/bad.replay" <<'R'
10 touch down 1 160 240
11 touch up 1 160 240
60 touch down 2 20 20
60 touch down 3 300 20
60 touch down 4 160 10
64 touch up 2 20 20
64 touch up 3 300 20
64 touch up 4 160 10
80 touch down 5 20 20
81 touch move 5 -300 -900
82 touch move 5 -900 -3000
84 touch up 5 -900 -3000
R
run bad 140
python3 - "$work/bad" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
selected = [r for r in rows if r["observation"] == "push" and r["selected"] != -1]
states = [(r["frame"], r["state"]) for r in rows if r["observation"] == "state"]
play = [r for r in rows if r["observation"] == "play"]
ok = not selected and [s for _, s in states] == [2, 5] and play and play[0]["stands"]
if not ok:
    print("FAILED: selections %s, states %s, end %s" % (selected, states, play))
sys.exit(0 if ok else 1)
PY
check bad-touches $? "see above"

# The controller's cases in play (no touches): panels stop time and the
# clock and give them back, and open not while the tower falls; the push
# controller's drag set-up; grab sides without depth only at the ends; the
# cyclic index; the collapse wait's head start with a shield; the target
# game's saved towers in turn and a forgiven collapse putting one back; and the forced collapse's gravity held at a
# magnitude of 100 (unbounded it would be 24.5 x 1.5^30 after 30 frames).
: >"$work/cases.replay"
run cases 80 VEXIL_PLAY_CASES=1 VEXIL_PLAY_AIM=0
python3 - "$work/cases" <<'PY'
import json, sys
rows = {}
for line in open(sys.argv[1], errors="replace"):
    if line.startswith('{"observation"'):
        r = json.loads(line)
        rows[r["observation"]] = r
c, f = rows.get("gameplayCases", {}), rows.get("forcedCollapse", {})
want = {"panelStops": True, "panelResumes": True, "refusedWhileFalling": [True, True], "shareKeepsStopped": True,
        "configured": True, "sidesWithoutDepth": [True, False, True, False], "indexAfterTwoAdvances": [0, 0, 2],
        "collapseStarts": [3, 0], "targetSlots": [1, 0], "restored": True, "state": 5}
bad = {k: c.get(k) for k, v in want.items() if c.get(k) != v}
if bad:
    print("FAILED: controller cases %s (expected %s)" % (bad, {k: want[k] for k in bad}))
if not (f.get("state") == 1 and f.get("gravity") == [0, -100, 0]):
    print("FAILED: forced collapse gravity %s" % f)
    bad["forced"] = f
sys.exit(1 if bad else 0)
PY
check controller-cases $? "see above"

finish vexil-tower-turns
