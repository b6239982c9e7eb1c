#!/usr/bin/env bash
# The tower level's observer copy in a window on a virtual X display, worked
# by the mouse (the left button is one finger): injected pointer events move
# to where a loose middle block's end appears (as a headless run of the same
# level logs it), press, move out along the block in a few quick steps to a
# point past the window's edge, and release once the block has come out: the
# button held outside the window keeps the drag, the handle at the view's
# edge, whatever the block had followed when the pointer left. The block is
# selected, comes out by at least its length, and no other block sinks 2 cm.
# Exit 77 (skipped) without xvfb-run or xdotool.
# Usage: vexil-tower-window-touch-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"

. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
trap 'stop_player; rm -rf "$work"' EXIT

# Where the blocks appear, from a headless run of the same level.
VEXIL_OBSERVE=touch "$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 75 >"$work/projections" 2>&1 </dev/null
check projection-status $? "exit status: $(tail -20 "$work/projections")"
read -r index x0 y0 x1 y1 < <(python3 - "$work/projections" <<'PY'
import json, sys
HEIGHT = 480
blocks = [json.loads(l) for l in open(sys.argv[1]) if l.startswith('{"observation": "block"')]
b = [b for b in blocks if b["middle"] and b["class"] == 0 and b["endVisible"] and 2 <= b["layer"] <= 15][0]
# Window points from the top left.
print(b["index"], round(b["end"][0]), round(HEIGHT - b["end"][1]), round(b["out"][0]), round(HEIGHT - b["out"][1]))
PY
)
check aimed $? "no loose middle block to aim at"

VEXIL_OBSERVE=touch "$vexil" --data "$data" --fixed-fps 60 --quit-after 100000 >"$work/window" 2>&1 </dev/null &
player=$!
# The observer logs the blocks' places once the picking proxies stand.
wait_until 120 '"observation": "block", "index": 53'
check window-ready $? "the windowed player did not reach its projection frame: $(tail -20 "$work/window")"
find_player_window

# Away from the screen's edges, so that the pointer can follow the pull
# beyond the window's sides.
xdotool windowmove --sync "$window" 240 260 2>/dev/null || xdotool windowmove "$window" 240 260
xdotool mousemove --window "$window" -- "$x0" "$y0" mousedown 1
wait_until 30 '"observation": "pick"'
check picked $? "the press picked nothing: $(grep -E '"(miss|pick)"' "$work/window" | tail -3)"
for s in 1 2 3 4; do
    xdotool mousemove --window "$window" -- $((x0 + (x1 - x0) * s / 4)) $((y0 + (y1 - y0) * s / 4))
done
# Until the dragged block has come out by more than its length (2.95).
out=1
for ((i = 0; i < 600; ++i)); do
    if python3 - "$work/window" "$index" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "dragState"')]
sys.exit(0 if any(r["index"] == int(sys.argv[2]) and r["along"] > 3.2 for r in rows) else 1)
PY
    then
        out=0
        break
    fi
    kill -0 "$player" 2>/dev/null || break
    sleep 0.1
done
check pulled-out "$out" "the block did not come out: $(grep dragState "$work/window" | tail -2)"
xdotool mouseup 1
wait_until 60 '"observation": "pulled", "picks"'
check result $? "no result after the release: $(grep -E '"(release|pulled)"' "$work/window" | tail -3)"

python3 - "$work/window" "$index" <<'PY'
import json, sys
rows = {}
for line in open(sys.argv[1], errors="replace"):
    if line.startswith('{"observation"'):
        r = json.loads(line)
        rows.setdefault(r["observation"], []).append(r)
index = int(sys.argv[2])
failures = []
picks = rows.get("pick", [])
if not picks or picks[0]["index"] != index:
    failures.append("the press picked %s, not block %d" % (picks and picks[0]["index"], index))
pulled = rows.get("pulled", [{}])[-1]
if not pulled.get("along", 0) >= pulled.get("length", 99):
    failures.append("the block came out %s, less than its length" % pulled.get("along"))
if not pulled.get("sinkCm", 99) < 2:
    failures.append("another block sank %s cm" % pulled.get("sinkCm"))
print("window: block %s came out %.3f along the pull, others sank %.3f cm"
      % (pulled.get("index"), pulled.get("along", 0), pulled.get("sinkCm", 0)))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check window-pull $? "see above"
! grep -q 'Exception' "$work/window"
check no-exception $? "$(grep -A3 Exception "$work/window" | head -8)"

finish vexil-tower-window-touch
