#!/usr/bin/env python3
"""The 100-row test screen's list on the player's screenshot.

  list-screen-checks.py OUT FRAME.png WIDTH HEIGHT FRAMES WHAT
      OUT holds the run's observation lines ("list": the list's offset when
      it changed; "listClick": a row button's click), FRAME.png the last of
      FRAMES frames at WIDTH x HEIGHT. The column through the middle of the
      row buttons must show each button whose rectangle, moved by the
      list's offset at that frame, lies on the screen (the middle half of
      its height differs from the backdrop) and the backdrop in the middle
      of the gaps between them. WHAT: "scrolled" (the list stands more than
      a row up from its rest) or "sprung" (it went down past its top and
      came back to rest).

Exit status 0 when the frame and the log pass, 1 with the reasons.
"""
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import pictures  # noqa: E402

# The 640 x 960 reference layout of the test screen (ListScreenRound).
ROW_HEIGHT, BUTTON_X, BUTTON_Y, BUTTON_WIDTH, BUTTON_HEIGHT, ROWS = 96, 440, 8, 160, 80, 100
TOLERANCE = 24


def observations(path, kind):
    found = []
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("{") and '"observation": "%s"' % kind in line:
            found.append(json.loads(line))
    return found


def main():
    out, png, width, height, frames, what = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), \
        int(sys.argv[5]), sys.argv[6]
    problems = []
    offsets = [o for o in observations(out, "list") if o["frame"] <= frames]
    offset = offsets[-1]["offset"] if offsets else 0.0
    if what == "scrolled" and offset > -ROW_HEIGHT / 2:
        problems.append("the list stands at %g: not scrolled" % offset)
    if what == "sprung":
        highest = max([o["offset"] for o in offsets] or [0.0])
        if highest <= 0 or offset != 0:
            problems.append("the list went to %g past its top and stands at %g" % (highest, offset))
        if offsets and offsets[-1]["moving"]:
            problems.append("the list still counts as moving at rest")
    mode_42 = width == 768 and height == 1024
    sx, sy = (1.0, 1.0) if mode_42 else (width / 640.0, height / 960.0)
    ox, oy = (64.0, 32.0) if mode_42 else (0.0, 0.0)
    rows = pictures.Picture(png).rgb_rows()
    x = int(ox + (BUTTON_X + BUTTON_WIDTH / 2) * sx)
    backdrop = rows[2][2]
    differs = lambda y: any(abs(a - b) > TOLERANCE for a, b in zip(rows[y][x], backdrop))
    seen = 0
    for i in range(ROWS):
        top = oy + (i * ROW_HEIGHT + BUTTON_Y) * sy + offset
        h = BUTTON_HEIGHT * sy
        for y in range(int(top + h / 4) + 1, int(top + 3 * h / 4)):
            if 0 <= y < height and not differs(y):
                problems.append("row %d's button is missing at (%d, %d): %s" % (i + 1, x, y, rows[y][x]))
                break
        else:
            if 0 <= top + h / 2 < height:
                seen += 1
        gap = int(top + h + (ROW_HEIGHT - BUTTON_HEIGHT) * sy / 2)
        if 0 <= gap < height and differs(gap):
            problems.append("the gap below row %d is not the backdrop at (%d, %d): %s" % (i + 1, x, gap, rows[gap][x]))
    if seen < height // (ROW_HEIGHT * sy) - 1:
        problems.append("only %d buttons on the screen" % seen)
    print("list at %g after %d frames: %d buttons in place" % (offset, frames, seen))
    for p in problems[:10]:
        print(p)
    sys.exit(1 if problems else 0)


main()
