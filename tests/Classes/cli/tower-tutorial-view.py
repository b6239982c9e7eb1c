#!/usr/bin/env python3
"""The first game's tutorial as a newcomer sees it: the shipped game from its
front end with a fresh profile (towers of seeds 1 to 3). Once the tutorial
has turned the camera to the block to take (its step 3), and again once the
player has tapped that block (step 4, the block selected):
  - the camera looks at the tower's sunlit side: it looks along the sun's
    light (towards -x), read from how deep the camera sees the blocks' ends;
  - the instruction card (its parchment on the screenshot) lies wholly above
    the block: above the block's middle and both its ends on the screen.

Usage: tower-tutorial-view.py VEXIL DATA (the shipped game with the pose probe)
Prints what it saw; exit status 1 when a view or a card is wrong.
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
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(here, "..", "..", "support"))
import pictures  # noqa: E402

sweep.FRONT_END = True
sweep.EXTRA = ["--screenshot", "{name}.png"]
STEP3 = 330  # frames of play: the tutorial has framed its block
STEP4 = 420  # and the player's tap on it (at STEP3) has been framed


def camera_forward(blocks):
    """The camera's viewing direction on the ground, fitted to the depth at
    which it sees the blocks' ends (depth = forward . position + c)."""
    rows = []
    half = sweep.LENGTH / 2
    for b in blocks.values():
        if "ends" not in b:
            continue
        for sign, end in ((1, b["ends"][0]), (-1, b["ends"][1])):
            p = [b["at"][k] + sign * half * b["along"][k] for k in range(3)]
            rows.append((p[0], p[2], end[2]))
    # Least squares for depth = fx x + fz z + c.
    n = len(rows)
    sx = sum(r[0] for r in rows); sz = sum(r[1] for r in rows); sd = sum(r[2] for r in rows)
    cx = [r[0] - sx / n for r in rows]; cz = [r[1] - sz / n for r in rows]; cd = [r[2] - sd / n for r in rows]
    xx = sum(a * a for a in cx); zz = sum(a * a for a in cz); xz = sum(a * b for a, b in zip(cx, cz))
    xd = sum(a * b for a, b in zip(cx, cd)); zd = sum(a * b for a, b in zip(cz, cd))
    det = xx * zz - xz * xz
    fx, fz = (xd * zz - zd * xz) / det, (zd * xx - xd * xz) / det
    length = (fx * fx + fz * fz) ** 0.5
    return fx / length, fz / length


def is_parchment(p):
    return p[0] >= 235 and p[1] >= 215 and p[2] >= 180


def card_rows(path):
    """The rows (y up, pixels) where strips just inside both side edges of
    the centred card (two fifths of the screen's width) show parchment."""
    w = sweep.VIEW[0]
    left, right = w // 2 - w // 5 + 1, w // 2 + w // 5 - 7
    found = []
    for y, row in enumerate(pictures.Picture(path).rgb_rows()):
        if sum(1 for p in row[left:left + 6] if is_parchment(p)) >= 4 \
                and sum(1 for p in row[right:right + 6] if is_parchment(p)) >= 4:
            found.append(sweep.VIEW[1] - 1 - y)
    return found


def card_band(rows):
    """The highest band of rows, gaps of up to 10 rows (the picture on the
    card) bridged: the card. A loose block's white highlight is as bright,
    lower down."""
    band = []
    for y in sorted(rows, reverse=True):
        if band and band[-1] - y > 10:
            break
        band.append(y)
    return band


def main():
    vexil, data = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="tutorial-view-")
    # The runs' replays, saves and pictures go with the script.
    atexit.register(shutil.rmtree, work, True)
    problems = []
    centre = (sweep.VIEW[0] / 2.0, sweep.VIEW[1] / 2.0)
    for seed in (1, 2, 3):
        three = sweep.run(vexil, data, seed, STEP3, [], work, "step3-%d" % seed)
        if three["status"] != 0 or not three["blocks"]:
            problems.append("seed %d: the run failed: %s" % (seed, three["tail"]))
            continue
        # The tutorial frames its block in the middle of the view.
        shown = [b for b in three["blocks"].values() if "screen" in b and b["class"] == 0]
        me = min(shown, key=lambda b: (b["screen"][0] - centre[0]) ** 2 + (b["screen"][1] - centre[1]) ** 2)
        # A tap on its near end (its middle may lie behind the layer above,
        # seen from above) selects it.
        tap = sweep.tap(STEP3, sweep.lerp(me["screen"], me["ends"][sweep.near_end(me)], 0.9))
        four = sweep.run(vexil, data, seed, STEP4, tap, work, "step4-%d" % seed)
        if four["play"] is None or four["play"][4] != me["index"]:
            problems.append("seed %d: the tap on block %d selected %s" % (seed, me["index"],
                                                                          four["play"] and four["play"][4]))
        for step, r in ((3, three), (4, four)):
            fx, fz = camera_forward(r["blocks"])
            # The sun's light travels along -x.
            lit = fx <= -0.7
            b = r["blocks"][me["index"]]
            shot = os.path.join(work, "step%d-%d.png" % (step, seed))
            card = card_band(card_rows(shot))
            block = [b["screen"][1], b["ends"][0][1], b["ends"][1][1]]
            clear = bool(card) and bool(block) and min(card) > max(block)
            print("seed %d step %d: block %d (layer %d) up to row %s; the camera looks along (%.2f, %.2f); the "
                  "card's rows %s" % (seed, step, me["index"], me["layer"], block and round(max(block), 1), fx, fz,
                                      card and (min(card), max(card))))
            if not lit:
                problems.append("seed %d step %d: the camera does not face the sunlit side" % (seed, step))
            if not clear:
                problems.append("seed %d step %d: the card does not stand clear above the block" % (seed, step))
    for p in problems:
        print("FAILED:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
