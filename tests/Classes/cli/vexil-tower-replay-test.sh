#!/usr/bin/env bash
# A recorded move replayed on the tower level in the headless player, through
# the observer's JSON lines (ReplayRound). For each phase the observer makes
# the game's state file of a move in a save folder of the test's own, wipes
# the move from memory, loads the file and runs the sequencer:
#   - phases 0, 4 and 7 play the slide out, lift, settling of the others and
#     of all (253 frames; 4 plays the default sequence but ends, like 7, in
#     the forced collapse) and leave every block exactly at tower 1;
#   - phase 5 blends every block (60 frames), the moved block a sixtieth of
#     its travel short of tower 1;
#   - phase 10 slides out, settles the others once and raises the moved block
#     far above its place (213 frames);
#   - while the others settle, the camera looks along the moved block from
#     its grabbed side, as play frames a selected block;
#   - a finger held down (--input-replay) halves the frames;
#   - a state file cut short is refused, the replay skipped with a logged
#     line and the tower not touched;
#   - two runs of phase 7 end in one pose hash;
#   - a screenshot in the lift's pause shows the wood of the moved block at
#     its recorded pose, beside the tower's column.
# Usage: vexil-tower-replay-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$1"
data="$2"
framecheck="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

# A finger held from before the replay to its end, away from the tower.
printf '85 touch down 1 40 60\n400 touch up 1 40 60\n' >"$work/finger.txt"

# A run without touches or a screenshot looks at no pixel and no screen
# point: it takes a small view.
run() { # name phase frames [replay] [screenshot]
    mkdir -p "$work/saves-$1"
    local view=(--resolution 40x60)
    [ -n "${4:-}${5:-}" ] && view=()
    VEXIL_OBSERVE=replay VEXIL_REPLAY="$2" VEXIL_SAVE_FOLDER="$work/saves-$1" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --quit-after "$3" ${4:+--input-replay "$4"} \
        ${5:+--screenshot "$5"} ${view[@]+"${view[@]}"} >"$work/$1" 2>&1 </dev/null
    echo $? >"$work/status-$1"
}

run p0 0 400 &
run p4 4 400 &
run p5 5 200 &
wait
run p7 7 400 &
run p7again 7 400 &
run p10 10 400 &
wait
run p0finger 0 300 "$work/finger.txt" &
run p5finger 5 200 "$work/finger.txt" &
run bad bad 120 &
wait
# The lift's pause: the slide ends in the replay's frame 121.
run shot 0 215 "" "$work/shot.png"

for name in p0 p4 p5 p7 p7again p10 p0finger p5finger bad shot; do
    test "$(cat "$work/status-$name")" -eq 0
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception\|PhysicsKit\|PhysicsScene' "$work/$name"
    check "$name-no-errors" $? "errors: $(grep -h 'Exception\|PhysicsKit\|PhysicsScene' "$work/$name" | head -5)"
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]

def lines(name):
    seen = {}
    for line in open(work + "/" + name, encoding="utf-8", errors="replace"):
        if line.startswith('{"observation"'):
            o = json.loads(line)
            seen[o["observation"]] = o
    return seen

problems = []
def need(ok, what):
    if not ok:
        problems.append(what)

default = "SlideOut,Lift,SettleOthers,SettleAll"
cases = {
    # name: sequence index, frames, steps, step frames, ends in the collapse
    "p0": (0, 253, default, [1, 122, 132, 163], False),
    "p4": (0, 253, default, [1, 122, 132, 163], True),
    "p7": (3, 253, default, [1, 122, 132, 163], True),
    "p5": (1, 60, "BlendAll", [1], True),
    "p10": (4, 213, "SlideOut,SettleOthers,RiseAbove", [1, 122, 123], True),
    # Steps seen at the start of each frame: one that begins in the second
    # call of a frame is seen from the next.
    "p0finger": (0, 127, default, [1, 62, 67, 82], False),
    "p5finger": (1, 30, "BlendAll", [1], True),
}
for name, (index, frames, steps, starts, collapse) in cases.items():
    o = lines(name)
    b, d = o.get("replayBegin", {}), o.get("replayDone", {})
    need(b.get("started") is True and b.get("moveLoaded") is True, "%s: not started: %s" % (name, b))
    need(d.get("sequenceIndex") == index and d.get("frames") == frames and d.get("steps") == steps
         and d.get("stepFrames") == starts, "%s: sequence, frames or steps: %s" % (name, d))
    need(d.get("endsInCollapse") is collapse, "%s: hand-over: %s" % (name, d))
    need(d.get("released") == 54 and d.get("clockRunning") is True, "%s: bodies or clock: %s" % (name, d))
    # A blend stops a sixtieth short: of the top layers' lean of 8 cm at the most.
    need(d.get("worstOthersMm", 99) <= (1.5 if index == 1 else 1) and d.get("worstOthersDegrees", 99) <= 0.2,
         "%s: the other blocks are not at tower 1: %s" % (name, d))
    if index in (0, 3):
        need(d.get("movedMm", 99) <= 1, "%s: the moved block is not at tower 1: %s" % (name, d))
    elif index == 1:
        travel = d.get("travelMm", 0)
        need(travel > 1000 and abs(d.get("movedMm", 0) - travel / 60) < travel / 600,
             "%s: the moved block is not a sixtieth short of tower 1: %s" % (name, d))
    else:
        need(abs(d.get("movedAbove", 0) - d.get("liftHeight", 99)) < 0.1,
             "%s: the moved block does not hang above its place: %s" % (name, d))
    need(d.get("selected") == (-10 if not collapse else b.get("movedBlock")),
         "%s: selection after the finish: %s" % (name, d))
    # As the others settle the camera looks along the moved block, as play
    # frames a selected block: pitched 30 degrees, centred 4 below it.
    if "SettleOthers" in steps:
        need(d.get("settlePitch") == 30 and abs(d.get("settleCentreBelow", 0) - 4) < 0.01,
             "%s: the camera as the others settle: %s" % (name, d))

o = lines("bad")
b, d = o.get("replayBegin", {}), o.get("replayDone", {})
need(b.get("started") is False and b.get("moveLoaded") is False, "bad: started: %s" % b)
# Untouched: nothing put back (the live tower moves only by its physics).
need(d.get("frames") == 1 and d.get("endsInCollapse") is False and d.get("unmovedMm", 99) < 20
     and d.get("clockRunning") is True, "bad: the tower was touched or not handed over: %s" % d)

h1, h2 = lines("p7").get("stands", {}).get("hash"), lines("p7again").get("stands", {}).get("hash")
need(h1 is not None and h1 == h2, "two runs of phase 7 end in other poses: %s, %s" % (h1, h2))

q = lines("shot").get("replayQuit", {})
need(q.get("step") == "Lift" and q.get("fromRecordedMm", 99) < 1 and q.get("endFromAxis", 0) > 3.5,
     "the screenshot's moved block: %s" % q)
if "screen" in q:
    x, y = q["screen"]
    open(work + "/at", "w").write("%d,%d" % (round(x), 480 - 1 - round(y)))
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
check observations $? "see above"

grep -q "GameSnapshot: the game's state file .* is refused" "$work/bad"
check bad-file-logged $? "no line for the refused file"
grep -q "CameraSequencer: the recorded move is not replayed: no move was loaded" "$work/bad"
check bad-replay-logged $? "no line for the skipped replay"

# The outer end of the moved block, beside the tower's column: wood, lit or
# shaded, or the pale shell of the highlight that the held block wears (its
# shaded side), not the sky (140, 189, 237).
if [ -f "$work/at" ]; then
    at="$(cat "$work/at")"
    "$framecheck" pixels "$work/shot.png" 80 "$at=150,105,60" >/dev/null \
        || "$framecheck" pixels "$work/shot.png" 40 "$at=60,42,24" >/dev/null \
        || "$framecheck" pixels "$work/shot.png" 30 "$at=65,65,65"
    check screenshot-wood $? "no wood of the moved block at $at"
fi

finish vexil-tower-replay
