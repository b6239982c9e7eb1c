#!/usr/bin/env python3
"""The first tap of a new turn, while the camera still turns: the shipped
game from its front end with a fresh profile (tower seed 1), its first turn
played by replayed taps as a newcomer plays the tutorial's (the block it
turned to selected, pushed out, dropped on top). Once the next turn has
begun the camera eases back to the tower. At a few blocks' places on the
screen (blocks that move by 3 pixels or more before the lift), a tap of one
frame at DOWN tells which block the finger covers as it goes down; a tap at
the same place from DOWN to UP, while the tower moves under the finger,
must select that block too.

Usage: tower-turn-tap.py VEXIL DATA (the shipped game with the pose probe)
Prints what it did; exit status 1 when a resting tap selected another block.
"""
import atexit
import importlib.util
import os
import shutil
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("pull_sweep", os.path.join(here, "..", "..", "..", "tools",
                                                                         "pull-sweep.py"))
sweep = importlib.util.module_from_spec(spec)
spec.loader.exec_module(sweep)
sweep.FRONT_END = True

# The tutorial's turn on the 160 x 240 view (frames from the start of play):
# the tap on the block the tutorial turned to, the push, the drop on top.
TURN = ["300 touch down 0 80.5 134", "301 touch up 0 80.5 134", "340 touch down 0 80 132.5",
        "341 touch up 0 80 132.5", "420 touch down 0 80 30", "421 touch up 0 80 30"]
# The next turn begins at frame 460; the camera turns back over the frames
# after it.
DOWN, UP = 462, 467


def main():
    vexil, data = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="turn-tap-")
    # The runs' replays and saves go with the script.
    atexit.register(shutil.rmtree, work, True)
    down = sweep.run(vexil, data, 1, DOWN, TURN, work, "down")
    up = sweep.run(vexil, data, 1, UP, TURN, work, "up")
    if down["play"] is None or down["play"][0] != 5 or down["play"][1] != 0:
        print("the next turn had not begun at frame %d: play %s" % (DOWN, down["play"]))
        return 1
    top = down["play"][3]

    # What the finger covers at the press: a tap of one frame, over which
    # the camera moves by a fraction of a pixel, selects it. A tap that
    # rests until UP must select the same block.
    problems, tried = [], 0
    for b in sorted(down["blocks"].values(), key=lambda b: b["index"]):
        if tried == 3:
            break
        if not (2 <= b["layer"] <= top - 2 and "screen" in b and sweep.on_screen(b["screen"])):
            continue
        # A block's centre moved at least 3 pixels by the lift.
        later = up["blocks"].get(b["index"])
        if later is None or "screen" not in later or \
                (later["screen"][0] - b["screen"][0]) ** 2 + (later["screen"][1] - b["screen"][1]) ** 2 < 9:
            continue
        p = sweep.point(b["screen"])
        quick = sweep.run(vexil, data, 1, DOWN + 30, TURN + ["%d touch down 0 %s" % (DOWN, p),
                                                            "%d touch up 0 %s" % (DOWN + 1, p)], work, "quick%d" % b["index"])
        aimed = quick["play"][4] if quick["play"] else None
        if aimed is None or aimed < 0:
            continue
        tried += 1
        rested = sweep.run(vexil, data, 1, UP + 30, TURN + ["%d touch down 0 %s" % (DOWN, p),
                                                           "%d touch up 0 %s" % (UP, p)], work, "rested%d" % b["index"])
        got = rested["play"][4] if rested["play"] else None
        print("a tap at block %d's place from frame %d: one frame long it selects %d, lifted at frame %d %s"
              % (b["index"], DOWN, aimed, UP, got))
        if got != aimed:
            problems.append("the tap at block %d's place resting until frame %d selected %s, not %d"
                            % (b["index"], UP, got, aimed))
    if tried == 0:
        print("no tap selected a block at frame %d" % DOWN)
        return 1
    for p in problems:
        print("FAILED:", p)
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
