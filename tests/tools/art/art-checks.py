#!/usr/bin/env python3
"""The drawn pictures as the build rasterised them.

  art-checks.py PICTURES.txt ART_DIR

Every picture of the list is a drawn picture (several colours, an
anti-aliased edge unless it is sampled point by point) of its listed size; so is every rectangle of the packed
HUD atlas, which holds its piece pixel for pixel; the 28 achievement icons
and the ten digits are all different. Prints what failed, exits 1 then.
"""
import os
import runpy
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
import pictures  # noqa: E402

failures = []


def main():
    listing, art = sys.argv[1:3]
    rects = runpy.run_path(os.path.join(HERE, "..", "..", "..", "tools", "make-tower-level.py"),
                           run_name="make_tower_level")["HUD_ATLAS_RECTS"]
    atlas = pictures.Picture(os.path.join(art, "hud-atlas.png"))
    pieces, rows = {}, [line.split() for line in open(listing, encoding="utf-8")]
    for fields in rows:
        if len(fields) not in (5, 6) or fields[0].startswith("#"):
            continue
        svg, width, height, resource, label = fields[:5]
        path = os.path.join(art, os.path.splitext(svg)[0] + ".png")
        picture = pictures.Picture(path)
        if (picture.width, picture.height) != (int(width), int(height)):
            failures.append("%s: %d x %d, listed %s x %s" % (path, picture.width, picture.height, width, height))
        why = pictures.drawn(picture)
        # A picture sampled point by point is drawn texel for pixel: its
        # edges may lie on whole pixels, with nothing to soften.
        if why and fields[5:] == ["point"] and pictures.colour_count(picture) >= 4:
            why = None
        if why:
            failures.append("%s (%s): %s" % (svg, resource, why))
        if resource == "@atlas":
            pieces[int(label)] = picture
    if sorted(pieces) != list(range(len(rects))):
        failures.append("atlas pieces listed: %s" % sorted(pieces))
    for index, rect in enumerate(rects):
        part = atlas.crop(*rect)
        why = pictures.drawn(part)
        if why:
            failures.append("atlas rectangle %d %s: %s" % (index, rect, why))
        # Rectangles overlap by a pixel here and there: a later one is drawn over an earlier one.
        x0, y0, x1, y1 = rect
        later = rects[index + 1:]
        if index in pieces and any(part.rgba(x - x0, y1 - 1 - y) != pieces[index].rgba(x - x0, y1 - 1 - y)
                                   for y in range(y0, y1) for x in range(x0, x1)
                                   if not any(a <= x < c and b <= y < d for a, b, c, d in later)):
            failures.append("atlas rectangle %d does not hold its piece" % index)
    # Outside the rectangles the atlas is clear.
    stray = [(x, y) for y in range(atlas.height) for x in range(atlas.width)
             if atlas.rows[atlas.height - 1 - y][4 * x + 3] != 0 and
             not any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in rects)]
    if stray:
        failures.append("%d atlas pixels outside the rectangles are not clear, e.g. %s" % (len(stray), stray[:3]))
    for name, members in (("achievement icons", ["achievements/%02d.png" % i for i in range(28)]),
                          ("digits", [pieces.get(26 + d) for d in range(10)])):
        seen = {}
        for member in members:
            picture = member if isinstance(member, pictures.Picture) else pictures.Picture(os.path.join(art, member))
            key = b"".join(picture.rows)
            if key in seen:
                failures.append("%s: two are the same picture" % name)
            seen[key] = True
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
