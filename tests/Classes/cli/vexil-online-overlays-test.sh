#!/usr/bin/env bash
# The in-game interface's online overlays in the headless player, with the
# scripted online client: the status line says the opponent is awaited
# while the player works, and during the opponent's replay names the game;
# stopped time clears the status line and hides the overlays until time
# runs again; picture messages "6", "-1" and a non-number are consumed and
# show nothing, "0" shows picture 0, a text shows decoded; the counter set
# to 100.5 shows "100" moved to x 15 and stays there for 5; the waiting
# dots cycle in 80 frames.
# Usage: vexil-online-overlays-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

: >"$work/none.replay"
env VEXIL_OBSERVE=play VEXIL_ONLINE=overlays VEXIL_PLAY_AIM=0 \
    VEXIL_ONLINE_SCRIPT="1 label Bea;35 message <pic>6;40 message <pic>-1;45 message <pic>x;50 message <pic>0;55 message <txt>good+luck;90 state 9" \
    "$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 420 --input-replay "$work/none.replay" \
    >"$work/out" 2>&1 </dev/null
check run-status $? "exit status: $(tail -20 "$work/out")"
! grep -q 'Exception' "$work/out"
check no-exception $? "$(grep -A3 Exception "$work/out" | head -8)"

python3 - "$work/out" <<'PY'
import json, sys
rows = {}
for line in open(sys.argv[1], errors="replace"):
    if line.startswith('{"observation": "overlay"'):
        r = json.loads(line)
        rows[r["f"]] = r
failures = []

def expect(ok, message):
    if not ok:
        failures.append(message)

def at(f):
    return rows.get(f, {})

waiting, playing = "Waiting for your opponent", "Playing Bea"
# The observer logs a frame before the interface has seen it: a change
# made at f shows from f + 2.
expect(all(at(f).get("status") == waiting for f in range(2, 11)), "waiting status while pushing: %s" % at(5))
expect(all(at(f).get("status") == "" and at(f).get("statusState") == 0 for f in range(12, 21)),
       "stopped time clears the status line: %s" % at(15))
expect(all(at(f).get("status") == waiting for f in range(22, 31)), "the status comes back: %s" % at(25))
expect(all(at(f).get("status") == playing and at(f).get("quads") == [False] * 4 + [True] for f in range(32, 63)),
       "the replay names the game and shows the bubble: %s" % at(40))
expect(all(at(f).get("status") == "" and at(f).get("quads") == [False] * 5 for f in range(64, 68)),
       "stopped time hides the bubble: %s" % at(65))
expect(all(at(f).get("status") == playing and at(f).get("quads") == [False] * 4 + [True] for f in range(69, 76)),
       "and it comes back: %s" % at(70))
# Messages arrive at 35, 40, 45, 50 and 55 (the client runs its script
# before or after the observer) and are consumed within two frames.
for f, shown in [(35, ""), (40, ""), (45, ""), (50, "Picture0")]:
    expect(at(f + 3).get("message") == "(null)" and at(f + 3).get("picture") == shown and at(f + 3).get("text") == "",
           "message at %d consumed, picture %r: %s" % (f, shown, at(f + 3)))
expect(at(58).get("text") == "good luck" and at(58).get("message") == "(null)", "a text shows: %s" % at(58))
expect(at(80).get("picture") == "" and at(80).get("text") == "", "the message goes with the bubble: %s" % at(80))
expect(at(42).get("counter") == "5" and at(42).get("counterX") == 15, "counter 5 at x 15: %s" % at(42))
expect(at(41).get("counter") in ("100", "5") and at(41).get("counterX") == 15, "counter 100 at x 15: %s" % at(41))
expect(at(25).get("counterX") == 25, "the counter starts at x 25: %s" % at(25))
# Waiting dots: 0 to 3 dots, one more every 20 frames (a frame later now
# and then, as 0.05 a frame adds up in single precision), back to none every
# 80 frames.
dots = [(f, rows[f]["waitingText"].count(".")) for f in sorted(rows) if f >= 94 and rows[f]["waiting"]]
changes = [(f, e) for (_, d), (f, e) in zip(dots, dots[1:]) if d != e]
expect(len(changes) >= 8 and all(19 <= b[0] - a[0] <= 21 and b[1] == (a[1] + 1) % 4 for a, b in zip(changes, changes[1:])),
       "one dot more every 20 frames: %s" % changes)
restarts = [f for f, e in changes if e == 0]
expect(len(restarts) >= 2 and all(79 <= b - a <= 81 for a, b in zip(restarts, restarts[1:])),
       "the dots start over every 80 frames: %s" % restarts)
expect(all(rows[f]["waitingText"] == "Waiting" + "." * d for f, d in dots), "the waiting text: %s" % dots[:3])
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check overlay-course $? "see above"

finish vexil-online-overlays
