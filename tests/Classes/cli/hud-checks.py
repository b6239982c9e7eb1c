#!/usr/bin/env python3
"""Checks of the heads-up display's player runs (vexil-hud-test.sh).

  hud-checks.py goldens LOG            the quad builder's and the atlas's
                                       numbers that the HUD cases logged
  hud-checks.py frame LOG FRAME.png ART
                                       what the HUD cases drew, against the
                                       rasterised pictures in ART: the test
                                       quads (the mirrored one not), the
                                       icon stack, the badge, the panel's
                                       texts and the start banner
  hud-checks.py banner LOG             the start banner up for the 30
                                       frames of Ready, in its rectangle
  hud-checks.py ring WITH.png WITHOUT.png X Y
                                       the touch ring drawn round the press
                                       at (X, Y) (view pixels, origin top left)
  hud-checks.py gone FRAME.png LOG ART after Ready no banner where it stood
  hud-checks.py label LOG FRAME.png    the height marker's label drawn
  hud-checks.py hint LOG               the drag hint's showings and glide

Prints what failed and exits 1; exits 0 when everything holds.
"""
import json
import math
import os
import runpy
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))
# The generator is read, not run: no bytecode is left beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import pictures  # noqa: E402
failures = []


def expect(ok, message):
    if not ok:
        failures.append(message)


def rows_of(log):
    rows = []
    for line in open(log, errors="replace"):
        if line.startswith('{"observation"'):
            rows.append(json.loads(line))
    return rows


def one(rows, kind):
    found = [r for r in rows if r["observation"] == kind]
    if not found:
        failures.append("no %s line" % kind)
        return {}
    return found[0]


def close(a, b, tolerance=1e-4):
    return len(a) == len(b) and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def generator():
    """The level generator, for the atlas's rectangles."""
    path = os.path.join(HERE, "..", "..", "..", "tools", "make-tower-level.py")
    return types.SimpleNamespace(**runpy.run_path(path, run_name="make_tower_level"))


class Frame(pictures.Picture):
    """A screenshot (an 8-bit RGB or RGBA PNG); pixels by (x, row from top)."""

    channels = 4

    def at(self, x, y):
        line, c = self.rows[y], self.channels
        return tuple(line[x * c:x * c + 3])

    def region(self, x0, y0, x1, y1):
        """Pixels of columns x0..x1 and rows y0..y1 (from the top), clipped."""
        x0, x1 = max(0, int(math.ceil(x0))), min(self.width - 1, int(math.floor(x1)))
        y0, y1 = max(0, int(math.ceil(y0))), min(self.height - 1, int(math.floor(y1)))
        return [self.at(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]


def inner(frame, left, bottom, right, top, margin=0.25):
    """The middle of a rectangle given in view pixels with y up."""
    w, h = right - left, top - bottom
    return frame.region(left + w * margin, frame.height - (top - h * margin),
                        right - w * margin, frame.height - (bottom + h * margin))


def goldens(log):
    rows = rows_of(log)
    g = one(rows, "hudGoldens")
    width, height = g.get("screen", [0, 0])
    make = generator()
    atlas = [v for r in make.HUD_ATLAS_RECTS for v in r]
    expect(g.get("atlas") == atlas, "the 38 atlas rectangles: %s" % g.get("atlas"))
    halves = [v for r in make.HUD_ATLAS_RECTS for v in ((r[2] - r[0]) * 0.5, (r[3] - r[1]) * 0.5)]
    expect(g.get("halfSizes") == halves and g.get("halfSize17") == [47.5, 47],
           "the atlas half sizes: %s" % g.get("halfSizes"))
    expect(halves[2:4] == [102, 43.5], "half size 1 is (102, 43.5)")
    # The screen's shape sets the HUD's width: 2:3 keeps 160 and 1, 3:4 gives 180 and 1.125.
    want = {(320, 480): (160, 1, 1), (640, 960): (160, 1, 2), (768, 1024): (180, 1.125, 1024 / 480)}
    h, s, gui = want.get((width, height), (None, None, None))
    expect(h is not None and close([g["halfScreenWidth"], g["horizontalScale"], g["guiScale"]], [h, s, gui]),
           "the HUD scale at %dx%d: %s %s %s" % (width, height, g.get("halfScreenWidth"),
                                                 g.get("horizontalScale"), g.get("guiScale")))
    expect(g.get("threeQuads") == [12, 12, 12] and g.get("threeTriangles") ==
           [0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11], "a mesh of three quads: %s %s" %
           (g.get("threeQuads"), g.get("threeTriangles")))
    placed = g.get("placed", [])
    # Left at 160 / 1: x -160..-128, y -240..-224, z 5; right at 180 / 1.125: right edge 180, left 148;
    # centred at 160 / 1 on the middle of the screen.
    expect(close(placed, [-160, -224, 5, -128, -224, 5, -160, -240, 5, -128, -240, 5,
                          148, 240, 5, 180, 240, 5, 148, 208, 5, 180, 208, 5,
                          -10, 5, 2, 10, 5, 2, -10, -5, 2, 10, -5, 2]), "the placed quads: %s" % placed)
    expect(g.get("hitRight") == 1, "a point inside the right-anchored quad: %s" % g.get("hitRight"))
    expect(g.get("hits") == [0, 1, -1, -1, 2, -1] and g.get("mirroredHit") == -1 and g.get("unmirroredHit") == 2,
           "hit tests (inside, overlap, edges, a mirrored quad): %s %s %s" %
           (g.get("hits"), g.get("mirroredHit"), g.get("unmirroredHit")))
    uv = g.get("uv", [])
    expect(close(uv[:8], [0, 0.578125, 0.3984375, 0.578125, 0, 0.41015625, 0.3984375, 0.41015625]) and
           close(uv[8:16], [0, 1, 1, 1, 0, 0, 1, 0]) and g.get("meshUv") == uv,
           "the UVs of rectangle (0, 210, 204, 296) on 512 x 512 and the full UVs, uploaded: %s %s" %
           (uv[:16], g.get("meshUv", [])[:16]))
    expect(close(g.get("uvRect", []), [0, 210 / 512, 204 / 512, 86 / 512]) and
           g.get("uvRectBare") == [0, 210, 204, 86], "the UV rectangles: %s %s" % (g.get("uvRect"), g.get("uvRectBare")))
    expect(g.get("screenFraction") == [0.5, 0.5, 4], "ToScreenFraction(160, 240, 4): %s" % g.get("screenFraction"))
    # Size 20 at the screen's centre: (150, 230, 20, 20) at 320 x 480, (300, 460, 40, 40) at 640 x 960.
    side = 20 * height / 480
    expect(close(g.get("iconRect", []), [width / 2 - side / 2, height / 2 - side / 2, side, side], 1e-3),
           "the atlas icon's rectangle at %dx%d: %s" % (width, height, g.get("iconRect")))
    expect(g.get("iconEntries") == [13, 16, 17, 17, 12], "atlas icon numbers 0, 3, 4, 9, -1: %s" % g.get("iconEntries"))
    expect(g.get("centeredLeft") == 96 or (width, height) == (768, 1024) and abs(g.get("centeredLeft", 0) - 320 / 3) < 0.01,
           "CenteredLeft(256): %s" % g.get("centeredLeft"))
    expect("QuadBuilder" in g.get("unsetPrefab", ""), "an unset text prefab names QuadBuilder: %s" % g.get("unsetPrefab"))
    expect(g.get("textQuad") == "Made|Made|6|9" and close(g.get("textScale", []), [0.3115, 0.21, 1]),
           "a text quad: %s %s" % (g.get("textQuad"), g.get("textScale")))
    expect(g.get("imageQuad") == [0, 0, 32, 16] and g.get("imageScale") == [0, 0, 1] and
           g.get("imageName") == "ImageQuad" and g.get("imageLayer") == 9,
           "an image quad of the 64 x 64 badge at (0.5, 0.25): %s %s" % (g.get("imageQuad"), g.get("imageScale")))

    st = one(rows, "hudStack")
    tablet = (width, height) == (768, 1024)
    step = (16 * (0.9375 if tablet else 1)) / 480
    top = [10 / 320, 300 / 480, 3]
    for count in (0, 1, 2, 3):
        active = [1 if count else 0, 1] + [1 if i < count else 0 for i in range(4)] + [1]
        expect(st.get("active%d" % count) == active, "the stack with %d middle pieces: %s" %
               (count, st.get("active%d" % count)))
        p = st.get("positions%d" % count, [])
        expect(close(p[0:6], [top[0] + 0.23, top[1] + 0.1, 3] + top) and
               all(close(p[3 * (2 + i):3 * (3 + i)], [top[0], top[1] - step * (i + 1), 3]) for i in range(count)) and
               close(p[18:21], [top[0], top[1] - step * (count + 1), 3]),
               "the stack's places with %d middle pieces: %s" % (count, p))
    expect(st.get("error5") == "IndexOutOfRangeException" and st.get("active5") == st.get("active3") and
           st.get("positions5") == st.get("positions3"), "five middle pieces refused, nothing changed: %s %s" %
           (st.get("error5"), st.get("active5")))
    expect(st.get("iconsHidden") == [0] * 7 and st.get("iconsShown") == [1] * 7,
           "hiding and showing the icons twice: %s %s" % (st.get("iconsHidden"), st.get("iconsShown")))
    expect(st.get("texts4") == [True] * 4 and st.get("texts1") == [True, False, False, False] and
           st.get("textsHidden") == [False] * 4, "the text counts: %s %s %s" %
           (st.get("texts4"), st.get("texts1"), st.get("textsHidden")))
    expect(st.get("hintShown") is True and st.get("hintHidden") is False, "the hint shown and hidden twice")
    expect(st.get("fourLine") == [True] * 4, "the four-line panel shows four texts: %s" % st.get("fourLine"))
    four = st.get("fourLineStack", [])
    expect(close(four[3:6], [top[0] if not tablet else 34 / 320, 2 / 480, 3]),
           "the four-line panel's stack at the base less 48: %s" % four[3:6])

    counts = st.get("resumeCounts", [0, 1, 0, 1])
    expect(st.get("resumeKeeps") is True and counts[1] <= counts[0] and counts[3] <= counts[2] and
           st.get("resumeTexts") == [True] * 4,
           "a second set-up keeps the display's texts and images and makes none: %s %s" % (st.get("resumeKeeps"), counts))

    resumed = one(rows, "hudResumed")
    expect(resumed.get("images", 0) >= 8 and resumed.get("alive") == resumed.get("images") and
           resumed.get("same") is True,
           "a frame after the second set-up the pause panel's, the stack's and the hint's pictures all exist: %s"
           % resumed)

    q = one(rows, "hudQuads")
    expect(q.get("hitMirrored") == -1 and q.get("hitCorners") == 3, "hits on the drawn quads: %s" % q)


def expect_shows(shot, rect, reference, what):
    why = pictures.shows(shot, rect, reference)
    expect(why is None, "%s: %s" % (what, why))


def expect_not_shown(shot, rect, reference, what):
    compared, matched = pictures.compare(shot, rect, reference)
    expect(matched <= compared * 0.5, "%s: %d of %d points match it" % (what, matched, compared))


def frame_check(log, png, art):
    rows = rows_of(log)
    g = one(rows, "hudGoldens")
    frame = Frame(png)
    shot = pictures.Picture(png)
    W, H = frame.width, frame.height
    expect([W, H] == g.get("screen"), "the frame is %dx%d" % (W, H))
    make = generator()
    atlas = pictures.Picture(os.path.join(art, "hud-atlas.png"))

    def piece(index):
        return atlas.crop(*make.HUD_ATLAS_RECTS[index])

    c = 240.0 * W / H
    s = c / 160
    k = H / 480.0

    def hud(left, bottom, right, top):
        """HUD rectangle (units from the centre) to view pixels, y up."""
        return (left + c) * k, (bottom + 240) * k, (right + c) * k, (top + 240) * k

    # Entry 7 left-anchored at (20, 20), 40 x 41.
    expect_shows(shot, hud(20 - c, 20 - 240, 60 - c, 61 - 240), piece(7), "the left-anchored quad shows atlas entry 7")
    # Entry 2 right-anchored: right edge at 300 stretched, 100 wide.
    right = 300 * s - c
    expect_shows(shot, hud(right - 100, 100 - 240, right, 130 - 240), piece(2),
                 "the right-anchored quad shows atlas entry 2")
    # Entry 4 by its corners (100..140, 170..200), unscaled.
    expect_shows(shot, hud(100 - c, 170 - 240, 140 - c, 200 - 240), piece(4), "the quad set by its corners shows entry 4")
    # Entry 6 mirrored at the centre line, y 380..420: not drawn.
    expect_not_shown(shot, hud(-30, 140, 30, 180), piece(6), "the mirrored quad is not drawn")

    # The icon stack at (10, 300) with three middle pieces, textures made
    # for a 640-wide screen (on the tablet drawn at their own size, 15
    # reference units a piece).
    scale = 1.0 if (W, H) == (768, 1024) else W / 640.0
    tablet = (W, H) == (768, 1024)
    x0, y0 = 10 * W / 320.0, 300 * H / 480.0
    step = (15 if tablet else 16) * H / 480.0
    pw, ph = 64 * scale, 32 * (1.0 if tablet else H / 960.0)
    stack = [pictures.Picture(os.path.join(art, "hud", "stack-%s.png" % name)) for name in ("top", "middle", "bottom")]
    pieces = [(0, stack[0])] + [(i, stack[1]) for i in (1, 2, 3)] + [(4, stack[2])]
    for i, reference in pieces:
        bottom = y0 - step * i
        expect_shows(shot, (x0, bottom, x0 + pw, bottom + ph), reference, "icon stack piece %d" % i)
    bx, by = (10 / 320.0 + 0.23) * W, (300 / 480.0 + 0.1) * H
    expect_shows(shot, (bx, by, bx + 64 * scale, by + 64 * (1.0 if tablet else H / 960.0)),
                 pictures.Picture(os.path.join(art, "hud", "badge.png")), "the badge beside the stack")
    # The badge panel's caption at (160, 356), lower centre: white letters.
    text = frame.region(W * 0.3, H - (356 + 22) * k, W * 0.7, H - 356 * k)
    expect(any(min(p) >= 225 for p in text), "the panel's caption is drawn in white")
    # The start banner (Ready) in its rectangle, its word in white.
    banner = [r for r in rows if r["observation"] == "banner"]
    if banner:
        x, y, w, h = banner[0]["rect"]
        expect_shows(shot, (x, y, x + w, y + h), pictures.Picture(os.path.join(art, "hud", "start-banner.png")),
                     "the start banner")
        word = inner(frame, x, y, x + w, y + h, 0.1)
        expect(any(min(p) >= 225 for p in word), "the start banner's word is drawn in white")
    else:
        failures.append("no banner line")


def banner(log):
    rows = rows_of(log)
    states = [(r["frame"], r["state"]) for r in rows if r["observation"] == "state"]
    lines = [r for r in rows if r["observation"] == "banner"]
    ready = [f for f, s in states if s == 2]
    pushing = [f for f, s in states if s == 5]
    expect(ready and pushing and pushing[0] == ready[0] + 31, "Ready, then Pushing on its 31st frame: %s" % states)
    expect(len(lines) == 2 and lines[0]["active"] and lines[0]["frame"] == ready[0] and
           not lines[1]["active"] and lines[1]["frame"] == pushing[0] and lines[0]["rect"] == lines[1]["rect"],
           "the banner up from the first frame of Ready until Pushing: %s" % lines)
    frame = one(rows, "hudGoldens")
    width, height = frame.get("screen", [0, 0])
    # 256 x 64 pixels made for a 640-wide screen, left at 160 - 256 / 4 in
    # reference pixels, bottom at the middle.
    scale = (1.0, 1.0) if (width, height) == (768, 1024) else (width / 640.0, height / 960.0)
    want = [96 * width / 320.0, height / 2.0, 256 * scale[0], 64 * scale[1]]
    expect(lines and close(lines[0]["rect"], want, 0.01), "the banner's rectangle: %s, not %s" %
           (lines and lines[0]["rect"], want))


def ring(with_png, without_png, x, y):
    a, b = Frame(with_png), Frame(without_png)
    ring_diff, outside_diff = [], []
    for step in range(36):
        t = step * math.pi / 18
        for r, out in ((35, ring_diff), (60, outside_diff)):
            px, py = int(round(x + r * math.cos(t))), int(round(y + r * math.sin(t)))
            if 0 <= px < a.width and 0 <= py < a.height:
                out.append(sum(a.at(px, py)) - sum(b.at(px, py)))
    brighter = sum(1 for d in ring_diff if d > 30)
    expect(ring_diff and brighter >= len(ring_diff) * 0.8,
           "the touch ring brightens its circle round the press: %s" % ring_diff)
    expect(outside_diff and all(abs(d) <= 6 for d in outside_diff),
           "nothing changes outside the ring: %s" % outside_diff)


def gone(png, log, art):
    rows = rows_of(log)
    lines = [r for r in rows if r["observation"] == "banner"]
    if not lines:
        failures.append("no banner line")
        return
    x, y, w, h = lines[0]["rect"]
    expect_not_shown(pictures.Picture(png), (x, y, x + w, y + h),
                     pictures.Picture(os.path.join(art, "hud", "start-banner.png")), "no banner after Ready")


def label(log, png):
    rows = rows_of(log)
    marks = [r for r in rows if r["observation"] == "marker"]
    frame = Frame(png)
    if not marks:
        failures.append("no marker lines")
        return
    last = marks[-1]
    expect(last.get("labelActive") is True and last.get("text", "").startswith("Best: "),
           "the label shows its text: %s" % last)
    lx, ly = last["label"][0] * frame.width, last["label"][1] * frame.height
    # Anchored at its lower right: the letters lie left of and above the point.
    k = frame.height / 480.0
    pixels = frame.region(lx - 110 * k, frame.height - ly - 24 * k, lx + 2, frame.height - ly + 2)
    expect(sum(1 for p in pixels if min(p) >= 225) >= 10, "the label's white letters at %s" % ((lx, ly),))


def hint(log):
    rows = rows_of(log)
    ready = one(rows, "hintReady")
    shows = one(rows, "hintShows")
    expect(ready.get("shown") is False and ready.get("seen") is False, "no hint in Ready: %s" % ready)
    expect(shows.get("byClass") == [False, False, False, True] and shows.get("withPanel") is False and
           shows.get("nothingHeld") is False and shows.get("seen") is True,
           "the hint only for a slippery block in Pushing with no panel: %s" % shows)
    # The first showing puts it at the finger less 32, (168, 68), and
    # glides it on in the same frame.
    glide = [dict(shows, visible=True, position=shows.get("start"), at=[v / s for v, s in
                                                                       zip(shows.get("start", [0, 0]), (320, 480))])]
    glide += [r for r in rows if r["observation"] == "hint"]
    rest = (10.0, 340.0)
    position, seconds = (168.0, 68.0), 0.0
    for r in glide:
        expect(r["visible"], "the hint stays up while the block is held: %s" % r)
        d = math.hypot(rest[0] - position[0], rest[1] - position[1])
        moved = math.hypot(r["position"][0] - position[0], r["position"][1] - position[1])
        expect(abs(moved - min(d, 200 * r["realDelta"])) < 0.05 or (r["position"] == list(rest) and d <= 200 * r["realDelta"] + 0.05),
               "200 units a second of real time towards the rest: %s after %s" % (r, position))
        expect(close(r["at"], [r["position"][0] / 320, r["position"][1] / 480], 1e-5),
               "the hint stands where its position says: %s" % r)
        position = tuple(r["position"])
        if position != rest:
            seconds += r["realDelta"]
    total = math.hypot(168 - 10, 340 - 68) / 200
    expect(glide and position == rest and abs(seconds - total) < 0.05 + max(r["realDelta"] for r in glide),
           "(168, 68) to (10, 340) in about %.2f s of real time: %.3f s" % (total, seconds))
    done = one(rows, "hintDone")
    expect(done.get("hidden") is True and done.get("visible") is True and done.get("again") == [10, 340],
           "a second showing starts where the first stopped: %s" % done)


def main():
    what = sys.argv[1]
    if what == "goldens":
        goldens(sys.argv[2])
    elif what == "frame":
        frame_check(sys.argv[2], sys.argv[3], sys.argv[4])
    elif what == "banner":
        banner(sys.argv[2])
    elif what == "ring":
        ring(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    elif what == "gone":
        gone(sys.argv[2], sys.argv[3], sys.argv[4])
    elif what == "label":
        label(sys.argv[2], sys.argv[3])
    elif what == "hint":
        hint(sys.argv[2])
    else:
        sys.exit("hud-checks.py: unknown check " + what)
    for f in failures:
        print("FAILED:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
