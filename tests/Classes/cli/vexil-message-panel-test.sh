#!/usr/bin/env bash
# The picture-message panel of the online game in the headless player, with
# the scripted online client and a touch and keyboard replay: opened twice,
# it is built once; a tap on the top-left picture sends picture 0, one on
# the bottom-right picture picture 5; the write-a-text button opens the
# keyboard, and the placeholder typed there is not sent, while a typed text
# goes as the text message exactly (the panel's last text typed is
# "Write here", the placeholder); time stands still while the panel is
# open and runs at the scale it had (0.5) once it has closed.
# Usage: vexil-message-panel-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # name quit-after
    env VEXIL_OBSERVE=play VEXIL_ONLINE=panel VEXIL_PLAY_AIM=0 "$vexil" --data "$data" --headless \
        --draw-screenshots-only --fixed-fps 60 \
        --quit-after "$2" --input-replay "$work/replay.txt" >"$work/$1" 2>&1 </dev/null
    check "$1-status" $? "exit status: $(tail -20 "$work/$1")"
    ! grep -q 'Exception' "$work/$1"
    check "$1-no-exception" $? "$(grep -A3 Exception "$work/$1" | head -8)"
}

# Where the panel lies: from a run without touches.
: >"$work/replay.txt"
run layout 60
python3 - "$work/layout" "$work/replay.txt" <<'PY'
import json, sys
panel = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "panel"')][0]
gx, gy, gw, gh = panel["grid"]
wx, wy, ww, wh = panel["write"]
opened = panel["frame"]
H = 480  # replay points from the top left; the log's pixels from the bottom left

def tap(frame, finger, x, y):
    return ["%d touch down %d %.1f %.1f" % (frame, finger, x, H - y), "%d touch up %d %.1f %.1f" % (frame + 1, finger, x, H - y)]

lines = tap(opened + 8, 1, gx + 3, gy + gh - 3)             # top-left picture
lines += tap(opened + 18, 2, gx + gw - 3, gy + 3)           # bottom-right picture
lines += tap(opened + 28, 3, wx + ww / 2, wy + wh / 2)      # write a text
lines += ["%d text Nice move!" % (opened + 31), "%d keyboard return" % (opened + 33)]
lines += tap(opened + 40, 4, wx + ww / 2, wy + wh / 2)      # the panel again
lines += ["%d text Write here" % (opened + 43), "%d keyboard return" % (opened + 45)]
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
PY
run panel 140

python3 - "$work/panel" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
failures = []

def of(kind):
    return [r for r in rows if r["observation"] == kind]

def expect(ok, message):
    if not ok:
        failures.append(message)

built = of("panelBuilt")
expect(built and built[0]["same"] and built[0]["before"] == built[0]["after"], "opened twice, built once: %s" % built)
panels = of("panel")
expect(len(panels) == 4 and all(p["timeScale"] == 0 for p in panels), "time stands still while open: %s" % panels)
sent = of("sent")
expect([s["message"] for s in sent] == ["<pic>0", "<pic>5", "<txt>Nice+move%21"],
       "picture 0, picture 5, then the typed text (the placeholder not sent): %s" % sent)
expect(all(s["timeScale"] == 0.5 for s in sent), "the time scale it found comes back: %s" % sent)
typed = of("typed")
expect(len(sent) == 3 and len(panels) == 4 and typed and typed[-1]["frame"] > panels[3]["frame"]
       and typed[-1]["text"] == "Write here" and typed[-1]["open"],
       "the placeholder typed is not sent, the panel stays open: %s %s" % (sent, typed[-1:]))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check panel-course $? "see above"

finish vexil-message-panel
