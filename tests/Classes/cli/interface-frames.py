#!/usr/bin/env python3
"""What the in-game interface draws, read from the player's screenshots.

  interface-frames.py LOG FRAME.png REFERENCE.png DRAWN HIDDEN DIGITS ART
      LOG holds the run's "interfaceLayout" line (the quads' corners on the
      screen, y up) and FRAME.png its last frame; REFERENCE.png is the same
      frame of a run with the interface switched off. DRAWN and HIDDEN are
      comma-separated quad numbers. Each drawn quad shows its sprite, as the
      rasterised atlas in ART holds it, where no later quad covers it; each
      hidden quad leaves the reference's pixels at the points where it would
      stand (but under a drawn quad); and the two frames differ nowhere but
      under the drawn quads and the clock's text. DIGITS (e.g. 18) is what
      the layer counter's two quads must read: each must look more like its
      digit's picture than like any other digit's.

Exit status 0 when the frames pass, 1 with the reasons when they do not.
"""
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import pictures  # noqa: E402

# The sprites of the interface's quads (the motion switch off), and the
# atlas's rectangles (xMin, yMin, xMax, yMax, origin bottom-left) that the
# quads' UVs name.
QUAD_SPRITES = {0: 0, 1: 1, 2: 7, 3: 3, 4: 4, 5: 5, 6: 27, 7: 34, 8: 3, 9: 4, 10: 5, 11: 36, 12: 37, 13: 9, 14: 6}
TOLERANCE = 12


def atlas_rects():
    import runpy
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "make-tower-level.py")
    return runpy.run_path(path, run_name="make_tower_level")["HUD_ATLAS_RECTS"]


def near(a, b, tolerance=TOLERANCE):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Frame:
    def __init__(self, path):
        self.picture = pictures.Picture(path)
        self.width, self.height, self.rgba = self.picture.width, self.picture.height, self.picture.rows
        # Each row's pixels as 32-bit words, so that the pixels that differ
        # between two frames are found without unpacking every one.
        self.words = [memoryview(row).cast("I") for row in self.rgba]

    def pixel(self, col, row):
        """The RGB pixel at column col and row (from the top)."""
        return tuple(self.rgba[row][4 * col:4 * col + 3])

    def at(self, x, y_up):
        """The pixel whose centre is nearest (x, y) in pixels with y up."""
        col = min(self.width - 1, max(0, int(x)))
        row = min(self.height - 1, max(0, self.height - 1 - int(y_up)))
        return self.pixel(col, row)


def box(corners):
    """(left, bottom, right, top) of a quad's logged corners, or None for a
    quad that was never placed or is mirrored."""
    x0, y0, x1, y1 = corners
    if x1 - x0 <= 0.5 or y0 - y1 <= 0.5:
        return None
    return (x0, y1, x1, y0)


def inside(b, x, y, margin=0.0):
    return b is not None and b[0] - margin <= x <= b[2] + margin and b[1] - margin <= y <= b[3] + margin


def free_point(quad, boxes, order):
    """A pixel centre well inside the quad that no later quad covers."""
    b = boxes[quad]
    w, h = b[2] - b[0], b[3] - b[1]
    inset_x, inset_y = max(3.0, 0.15 * w), max(3.0, 0.15 * h)
    steps = 12
    for j in range(steps + 1):
        for i in range(steps + 1):
            x = b[0] + inset_x + (w - 2 * inset_x) * i / steps
            y = b[1] + inset_y + (h - 2 * inset_y) * j / steps
            if not any(inside(boxes[k], x, y, 1.5) for k in order if k > quad):
                return x, y
    return None


def main():
    log, frame_path, reference_path, drawn, hidden, digits, art = sys.argv[1:8]
    layout = None
    for line in open(log, errors="replace"):
        if line.startswith('{"observation": "interfaceLayout"'):
            layout = json.loads(line)
    failures = []
    if layout is None:
        print("FAILED: no interfaceLayout line in", log)
        return 1
    frame, reference = Frame(frame_path), Frame(reference_path)
    shot = frame.picture
    atlas = pictures.Picture(os.path.join(art, "hud-atlas.png"))
    rects = atlas_rects()
    if (frame.width, frame.height) != tuple(layout["screen"]):
        failures.append("the frame is %dx%d, the layout %s" % (frame.width, frame.height, layout["screen"]))
    drawn = [int(q) for q in drawn.split(",")]
    hidden = [int(q) for q in hidden.split(",")]
    corners = {q: layout["quad%d" % q] for q in range(15)}
    boxes = {q: box(corners[q]) for q in range(15)}
    for q in drawn:
        if boxes[q] is None:
            failures.append("quad %d is mirrored or unplaced: %s" % (q, corners[q]))
            continue
        point = free_point(q, boxes, drawn)
        if point is None:
            failures.append("quad %d has no point of its own" % q)
            continue
        if q in (6, 7):
            continue  # the digits are read below
        later = [k for k in drawn if k > q]
        why = pictures.shows(shot, boxes[q], atlas.crop(*rects[QUAD_SPRITES[q]]),
                             skip=lambda x, y: any(inside(boxes[k], x, y, 1.5) for k in later))
        if why:
            failures.append("quad %d does not show its sprite %d: %s" % (q, QUAD_SPRITES[q], why))
    for q in hidden:
        x0, y0, x1, y1 = corners[q]
        b = (min(x0, x1), y1, max(x0, x1), y0)
        if b[2] - b[0] < 1 or b[3] - b[1] < 1:
            continue
        spots = [((b[0] + b[2]) / 2, (b[1] + b[3]) / 2), (b[0] + 3, b[1] + 3), (b[2] - 3, b[3] - 3)]
        for x, y in spots:
            if any(inside(boxes[k], x, y, 1.5) for k in drawn):
                continue  # under a drawn quad, which the checks above hold
            if frame.at(x, y) != reference.at(x, y):
                failures.append("hidden quad %d draws at %.1f,%.1f: %s, without the interface %s"
                                % (q, x, y, frame.at(x, y), reference.at(x, y)))
    # Nothing but the drawn quads and the clock differs from the frame
    # without the interface.
    cx, cy, cw, ch = layout["clock"]
    allowed = [boxes[q] for q in drawn if boxes[q]] + [(cx, cy, cx + cw, cy + ch)]
    stray = []
    for row in range(frame.height):
        if frame.rgba[row] == reference.rgba[row]:
            continue
        y = frame.height - 1 - row + 0.5
        differing = [col for col, (a, b) in enumerate(zip(frame.words[row], reference.words[row])) if a != b]
        for col in differing:
            if near(frame.pixel(col, row), reference.pixel(col, row), 2):
                continue
            if not any(inside(b, col + 0.5, y, 2.0) for b in allowed):
                stray.append((col, row))
    if stray:
        failures.append("%d pixels differ outside the drawn quads, e.g. (x, row from the top) %s"
                        % (len(stray), stray[:5]))
    # The counter's digits: each quad looks most like its digit's picture.
    numerals = [atlas.crop(*rects[26 + d]) for d in range(10)]
    read = ""
    for q in (6, 7):
        b = boxes[q]
        if b is None:
            continue
        digit, scores = pictures.best_match(shot, b, numerals)
        ranked = sorted(scores)
        if ranked[1] - ranked[0] < 8:
            failures.append("quad %d shows no clear digit: mean differences %s" % (q, [round(v) for v in scores]))
            digit = "?"
        read += str(digit)
    if read != digits:
        failures.append("the layer counter reads %r, not %r" % (read, digits))
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
