#!/usr/bin/env bash
# The first game's tutorial in the headless player, read through the
# observer's lines: a fresh profile's classic game adds it; step 1 shows
# its picture centred at (96, 210) and does not count while the button
# panel shows; the scripted events take it through steps 2 to 6 (69 sends
# step 4 back to 3; 16 and 69 on one page move it on to 5); event 68 in
# step 6 sets the profile's flag bit 7 and the overlay removes itself and
# its quads. A screenshot shows step 1's picture.
# The picture is compared with its rasterised reference in ART.
# Usage: vexil-tutorial-test.sh VEXIL DATA_FOLDER ART
set -u
vexil="$1"
data="$2"
art="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

# The observer quits once the tutorial is over; headless frames run back
# to back, so a time limit stands in for a hang.
VEXIL_OBSERVE=tutorial XDG_DATA_HOME="$work/xdg" timeout 200 "$vexil" --data "$data" --headless \
    --draw-screenshots-only --fixed-fps 60 \
    --quit-after 20000 >"$work/out" 2>&1 </dev/null
check run-status $? "exit status: $(tail -20 "$work/out")"

python3 - "$work/out" <<'PY'
import json, sys
steps, paused, done = [], [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    if line.startswith('{"observation": "tutorial'):
        o = json.loads(line)
        {"tutorialStep": steps, "tutorialPaused": paused, "tutorialDone": done}[o["observation"]].append(o)
problems = []
def need(ok, what):
    if not ok:
        problems.append(what)
need([s["step"] for s in steps] == [1, 2, 3, 4, 3, 4, 5, 6, 0], "steps: %s" % [s["step"] for s in steps])
if steps:
    need(steps[0].get("panel") == [0.3, 0.4375, 5] and steps[0].get("panelWidth") == 128 and steps[0]["running"],
         "step 1's picture: %s" % steps[0])
need(len(paused) == 1 and paused[0]["before"] == paused[0]["after"] and not paused[0]["panelShown"],
     "while the button panel shows: %s" % paused)
need(len(done) == 1 and done[0]["flags"] == 128 and done[0]["tutorialDone"] and not done[0]["hintShown"]
     and not done[0]["overlayLeft"] and not done[0]["quadsLeft"], "at the end: %s" % done)
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
check tutorial $? "see above"
# Step 1's picture on the screen: 256 x 96 pixels drawn at half size from
# (96, 210) up, as drawn. A fresh profile of its own: the run above saved
# its profile with the tutorial done.
VEXIL_OBSERVE=tutorial VEXIL_TUTORIAL_SHOT=1 XDG_DATA_HOME="$work/xdg-shot" timeout 200 "$vexil" --data "$data" \
    --headless --draw-screenshots-only --fixed-fps 60 --quit-after 20000 \
        --screenshot "$work/step1.png" >"$work/shot" 2>&1 </dev/null
check shot-status $? "exit status: $(tail -20 "$work/shot")"
python3 - "$work/step1.png" "$art/hud/tutorial/step1.png" "$here/../../support" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
import pictures
why = pictures.shows(pictures.Picture(sys.argv[1]), (96, 210, 96 + 128, 210 + 48), pictures.Picture(sys.argv[2]))
if why:
    print("step 1's picture:", why)
    sys.exit(1)
PY
check step1-picture $? "see above"

! grep -q 'Exception' "$work/out"
check no-exceptions $? "$(grep -m5 'Exception' "$work/out")"

finish vexil-tutorial
