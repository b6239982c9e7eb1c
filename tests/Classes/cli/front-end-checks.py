#!/usr/bin/env python3
"""The front end's pictures in a headless player's screenshot, against the
rasterised art (tests/support/pictures.py). Rectangles are X,Y,W,H in the
screenshot's pixels from its top left, as frame-check takes them.

Usage:
  front-end-checks.py background FRAME PICTURE [--dim F] [--only RECT]... [--skip RECT]...
      the background picture fills the screen as the background camera
      draws it (its quad 320 design units wide, 384 on the tablet's
      display class, 480 high), darkened to F of its light with --dim;
      compared only inside the --only rectangles (each must show it) and
      not inside the --skip ones
  front-end-checks.py texels FRAME PICTURE RECT
      inside the rectangle the background shows the picture texel for
      pixel, at its own size or reduced by a whole factor (the picture's
      height over the screen's, the quad 320 design units wide): every
      pixel is the mean of its block of the picture's pixels, within 2 a
      channel
  front-end-checks.py dimmed FRAME PICTURE DIMMING RECT ALPHA
      inside the rectangle the background shows the picture texel for
      pixel (as texels checks it) under the dimming picture, stretched
      point by point over the whole screen: each pixel is the background's
      times one minus ALPHA times the dimming's alpha at that pixel, within
      2 a channel
  front-end-checks.py picture FRAME PICTURE RECT [--skip RECT]...
      the picture stretched over the rectangle
  front-end-checks.py icon FRAME PICTURE RECT R,G,B plain|tinted
      a drawn picture (not a flat fill) over the rectangle: the picture
      stretched over it in its own colours (plain) or multiplied by the
      colour R,G,B (0-255 a channel, tinted), and nearer that than the other
  front-end-checks.py ink FRAME RECT SHARE
      at least SHARE of the rectangle's pixels are dark (under 100 of 255 on
      average over the channels): text drawn on a light face
  front-end-checks.py fill FRAME RECT R,G,B
      every pixel of the rectangle is the colour R,G,B (0-255 a channel),
      within 2 a channel
  front-end-checks.py lit FRAME OTHER RECT GAIN
      the rectangle is brighter in FRAME than in OTHER by GAIN (0-255) on
      average: something is added over it
Several checks separated by "+" run in one go (the pictures are read once);
each prints what it found, and the exit status is 1 when any screenshot
does not show what its check asks.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import pictures  # noqa: E402


def rect(text):
    x, y, w, h = (float(v) for v in text.split(","))
    return x, y, w, h


def options(args):
    """The positional arguments, and the values of the options --NAME V."""
    plain, named = [], {}
    i = 0
    while i < len(args):
        if args[i].startswith("--"):
            named.setdefault(args[i][2:], []).append(args[i + 1])
            i += 2
        else:
            plain.append(args[i])
            i += 1
    return plain, named


def inside(r, x, y_up, height):
    """Whether the point (y up) lies in the rectangle (y down)."""
    rx, ry, rw, rh = r
    y = height - y_up
    return rx <= x <= rx + rw and ry <= y <= ry + rh


def dimmed(picture, factor):
    return tinted(picture, (factor, factor, factor))


def tinted(picture, factors):
    """The picture with each colour channel multiplied by its factor."""
    out = pictures.Picture.__new__(pictures.Picture)
    out.width, out.height = picture.width, picture.height
    out.rows = []
    for row in picture.rows:
        line = bytearray(row)
        for i in range(0, len(line), 4):
            for k in range(3):
                line[i + k] = int(line[i + k] * factors[k] + 0.5)
        out.rows.append(line)
    return out


def mean_difference(frame, area, reference, skip):
    """The mean difference (0-255 a channel) of the region against the
    picture stretched over area, at a grid of points not skipped."""
    left, bottom, right, top = area
    total = n = 0
    for j in range(1, 40):
        for i in range(1, 40):
            u, v = i / 40, j / 40
            x, y = left + u * (right - left), bottom + v * (top - bottom)
            if not (0 <= x < frame.width and 0 <= y < frame.height) or skip(x, y):
                continue
            want = reference.rgba(u * reference.width, (1 - v) * reference.height)
            got = frame.up(x, y)
            total += sum(abs(got[k] - want[k]) for k in range(3)) / 3
            n += 1
    return total / max(1, n)


def background(frame, reference, named):
    w, h = frame.width, frame.height
    # The quad's width on the screen: the camera shows 480 design units from
    # top to bottom and as many across as the screen's shape gives.
    quad_units = 384.0 if w >= 768 else 320.0
    quad_width = quad_units * h / 480.0
    area = ((w - quad_width) / 2, 0, (w + quad_width) / 2, h)
    skips = [rect(r) for r in named.get("skip", [])]
    onlys = [rect(r) for r in named.get("only", [])] or [(0, 0, w, h)]
    factor = float(named["dim"][0]) if "dim" in named else 1.0
    want = dimmed(reference, factor) if factor != 1.0 else reference
    failures = []
    for only in onlys:
        def skip(x, y, only=only):
            return not inside(only, x, y, h) or any(inside(s, x, y, h) for s in skips)
        why = pictures.shows(frame, area, want, skip=skip)
        if why is None and factor != 1.0:
            # Darkened, not merely dark: nearer the dimmed picture than the
            # picture itself.
            near, far = mean_difference(frame, area, want, skip), mean_difference(frame, area, reference, skip)
            print("in %s: %.1f from the picture at %.2f of its light, %.1f from the picture" % (only, near, factor, far))
            if near * 2 > far:
                why = "not darkened to %.2f of the picture's light" % factor
        if why is not None:
            failures.append("in %s: %s" % (",".join("%g" % v for v in only), why))
    for failure in failures:
        print("the background:", failure)
    return 1 if failures else 0


def texels(frame, reference, where, dimming=None, alpha=0.0):
    x, y, w, h = (int(value) for value in rect(where))
    scale = reference.height // frame.height
    if scale < 1 or scale * frame.height != reference.height:
        print("the picture's height %d is no whole multiple of the screen's %d" % (reference.height, frame.height))
        return 1
    left = (frame.width - reference.width // scale) // 2
    worst, at = 0, None
    for row in range(y, y + h):
        for column in range(x, x + w):
            u, v = (column - left) * scale, row * scale
            want = [sum(reference.rows[v + j][4 * (u + i) + k] for i in range(scale) for j in range(scale)) /
                    (scale * scale) for k in range(3)]
            if dimming is not None:
                # The dimming's texel at the pixel's centre, rows from the top.
                tu = int((column + 0.5) * dimming.width / frame.width)
                tv = int((row + 0.5) * dimming.height / frame.height)
                keep = 1.0 - alpha * dimming.rows[tv][4 * tu + 3] / 255.0
                want = [value * keep for value in want]
            got = frame.rows[row][4 * column:4 * column + 3]
            miss = max(abs(got[k] - want[k]) for k in range(3))
            if miss > worst:
                worst, at = miss, (column, row)
    print("texels in %s: %.1f at most from the picture at 1/%d%s" %
          (where, worst, scale, " under the dimming" if dimming is not None else ""))
    if worst > 2:
        print("the background: %.1f from the picture's texel at %s" % (worst, at))
        return 1
    return 0


def picture(frame, reference, where, named):
    x, y, w, h = rect(where)
    skips = [rect(r) for r in named.get("skip", [])]
    def skip(px, py):
        return any(inside(s, px, py, frame.height) for s in skips)
    why = pictures.shows(frame, (x, frame.height - y - h, x + w, frame.height - y), reference, skip=skip)
    if why is not None:
        print("the picture in %s: %s" % (where, why))
        return 1
    return 0


def icon(frame, reference, where, tint, how):
    x, y, w, h = rect(where)
    area = (x, frame.height - y - h, x + w, frame.height - y)
    tinted_reference = tinted(reference, [float(v) / 255 for v in tint.split(",")])
    want, other = (tinted_reference, reference) if how == "tinted" else (reference, tinted_reference)
    never = lambda px, py: False  # noqa: E731
    why = pictures.shows(frame, area, want)
    near, far = mean_difference(frame, area, want, never), mean_difference(frame, area, other, never)
    print("the icon in %s: %.1f from the %s picture, %.1f from the other" % (where, near, how, far))
    if why is None and near * 2 > far:
        why = "not nearer the %s picture than the other" % how
    if why is None:
        why = pictures.drawn(frame.crop(int(area[0]), int(area[1]), int(area[2]), int(area[3])))
    if why is not None:
        print("the icon in %s: %s" % (where, why))
        return 1
    return 0


def ink(frame, area, share):
    x, y, w, h = (int(v) for v in rect(area))
    dark = sum(1 for row in range(y, y + h) for col in range(x, x + w) if sum(frame.rgba(col, row)[:3]) < 300)
    print("%s: %.3f of the pixels dark" % (area, dark / (w * h)))
    return 0 if dark >= share * w * h else 1


def fill(frame, area, colour):
    x, y, w, h = (int(v) for v in rect(area))
    want = [int(v) for v in colour.split(",")]
    off = [(col, row) for row in range(y, y + h) for col in range(x, x + w)
           if max(abs(a - b) for a, b in zip(frame.rgba(col, row)[:3], want)) > 2]
    print("%s: %d of %d pixels not %s%s" % (area, len(off), w * h, colour,
                                            " (the first at %d,%d: %s)" % (off[0] + (frame.rgba(*off[0])[:3],))
                                            if off else ""))
    return 0 if not off else 1


def lit(frame, other, where, gain):
    x, y, w, h = (int(v) for v in rect(where))
    def mean(picture):
        total = 0
        for row in range(y, y + h):
            for col in range(x, x + w):
                total += sum(picture.rgba(col, row)[:3]) / 3
        return total / (w * h)
    brighter = mean(frame) - mean(other)
    print("%s is %.1f brighter" % (where, brighter))
    return 0 if brighter >= gain else 1


_loaded = {}


def load(path):
    """A picture read once however many checks look at it."""
    if path not in _loaded:
        _loaded[path] = pictures.Picture(path)
    return _loaded[path]


def run(args):
    plain, named = options(args)
    if len(plain) < 3:
        sys.exit(__doc__)
    what, frame = plain[0], load(plain[1])
    if what == "ink" and len(plain) == 4:
        return ink(frame, plain[2], float(plain[3]))
    if what == "fill" and len(plain) == 4:
        return fill(frame, plain[2], plain[3])
    second = load(plain[2])
    if what == "background" and len(plain) == 3:
        return background(frame, second, named)
    if what == "icon" and len(plain) == 6 and plain[5] in ("plain", "tinted"):
        return icon(frame, second, plain[3], plain[4], plain[5])
    if what == "texels" and len(plain) == 4:
        return texels(frame, second, plain[3])
    if what == "dimmed" and len(plain) == 6:
        return texels(frame, second, plain[4], load(plain[3]), float(plain[5]))
    if what == "picture" and len(plain) == 4:
        return picture(frame, second, plain[3], named)
    if what == "lit" and len(plain) == 5:
        return lit(frame, second, plain[3], float(plain[4]))
    sys.exit(__doc__)


def main():
    # Checks separated by "+" run in one go, each picture read once.
    checks, current = [], []
    for arg in sys.argv[1:]:
        if arg == "+":
            checks.append(current)
            current = []
        else:
            current.append(arg)
    checks.append(current)
    return max(run(check) for check in checks)


if __name__ == "__main__":
    sys.exit(main())
