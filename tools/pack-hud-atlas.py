#!/usr/bin/env python3
"""Composes the HUD sprite atlas and describes the drawn pictures.

The game's pictures are drawn as SVG under game/art/ and listed in
game/art/pictures.txt; the build rasterises each one to a PNG of its listed
size. This program then:

  pack-hud-atlas.py atlas PICTURES.txt PNG_DIR OUT.png
      places the 38 rasterised atlas pieces ("@atlas N" lines) at their
      rectangles of the 512 x 512 atlas (the rectangles of the level
      generator, origin bottom-left) and writes the atlas PNG; everything
      outside the rectangles stays clear.
  pack-hud-atlas.py describe PICTURES.txt PNG_DIR OUT.json
      writes the description of the asset file "art.assets": the splash
      picture, the atlas and one texture per listed picture, each labelled
      as its line says (the level generator refers to those labels),
      filtered, or sampled point by point where the line ends in "point".
      The front end's backgrounds get two copies more, both sampled point
      by point: the picture as it is, and at half its size (each pixel
      the mean of a 2 x 2 block, as filtering gives it at that scale), for
      views where the background is drawn texel for pixel. The menu's
      panel tile gets a run of half-size copies under each other, sampled
      point by point, for the panels on views half the design's size.
      The popup's dimming gets a copy at the tint the front end draws it
      with, colour times alpha, sampled point by point.

A piece whose PNG is missing or has another size than its rectangle is an
error that names it; outputs are written whole or not at all.
"""
import json
import os
import runpy
import struct
import sys
import zlib

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ATLAS_SIZE = 512
ATLAS_FILE = "hud-atlas.png"


def fail(message):
    sys.exit("pack-hud-atlas.py: " + message)


def read_pictures(path):
    """(svg, width, height, resource, label) of each line of the list, the
    labels of the pictures sampled point by point ("point" after the label)
    and those of the pictures with a half-size copy ("half")."""
    pictures, point, half = [], set(), set()
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) not in (5, 6) or not fields[1].isdigit() or not fields[2].isdigit() or \
                    fields[5:] not in ([], ["point"], ["half"]):
                fail("%s:%d: expected \"file.svg width height resource label [point | half]\"" % (path, number))
            pictures.append((fields[0], int(fields[1]), int(fields[2]), fields[3], fields[4]))
            if fields[5:] == ["point"]:
                point.add(fields[4])
            elif fields[5:] == ["half"]:
                half.add(fields[4])
    return pictures, point, half


def png_name(svg):
    """The rasterised PNG of an SVG file of the list, relative to the PNG folder."""
    return os.path.splitext(svg)[0] + ".png"


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA PNG, non-interlaced."""
    try:
        data = open(path, "rb").read()
    except OSError as error:
        fail("%s: cannot be read (%s)" % (path, error.strerror))
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + ": is not a PNG image")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail(path + ": only 8-bit RGB or RGBA PNG images without interlacing are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + (left + previous[i]) // 2) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 3:
            line = bytearray(b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        rows.append(line)
    return width, height, rows


def write_png(path, width, rows):
    """An 8-bit RGBA PNG of the rows (top row first), written whole or not at all."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def atlas_rects():
    generator = runpy.run_path(os.path.join(HERE, "make-tower-level.py"), run_name="make_tower_level")
    return generator["HUD_ATLAS_RECTS"]


def pack_atlas(pictures, png_dir, out):
    rects = atlas_rects()
    pieces = {int(label): (svg, w, h) for svg, w, h, resource, label in pictures if resource == "@atlas"}
    missing = [i for i in range(len(rects)) if i not in pieces]
    if missing:
        fail("no picture for atlas rectangle %s" % ", ".join(map(str, missing)))
    rows = [bytearray(ATLAS_SIZE * 4) for _ in range(ATLAS_SIZE)]
    for index, (x0, y0, x1, y1) in enumerate(rects):
        svg, w, h = pieces[index]
        path = os.path.join(png_dir, png_name(svg))
        width, height, piece = read_png(path)
        if (width, height) != (x1 - x0, y1 - y0) or (w, h) != (width, height):
            fail("%s: %d x %d, atlas rectangle %d is %d x %d" % (path, width, height, index, x1 - x0, y1 - y0))
        # Rows of the atlas from its top; the rectangles count y from its bottom.
        for r in range(height):
            rows[ATLAS_SIZE - y1 + r][x0 * 4:x1 * 4] = piece[r]
    write_png(out, ATLAS_SIZE, rows)


def texture(label, name, png, filter_mode=1):
    return {"label": label, "class": "Texture2D",
            "fields": {"m_Name": name, "m_TextureFormat": 4, "m_MipMap": False,
                       "m_TextureSettings": {"m_FilterMode": filter_mode, "m_Aniso": 1, "m_MipBias": 0,
                                             "m_WrapMode": 1},
                       "image data": {"png": png}}}


# The backgrounds drawn texel for pixel on the views whose height is their
# own or half of it: a point-sampled copy at each of the two sizes (a
# software GL fills point-sampled pixels of a texture the view's size at a
# third of the cost of filtering twice as many texels).
TEXEL_COPIES = ("FrontEndBackgroundMenuTexture", "FrontEndBackgroundScreenTexture")


def half_size(width, height, rows):
    """The picture at half its size, each pixel the rounded mean of a 2 x 2
    block of the original (whose sides are even)."""
    half = []
    for y in range(0, height, 2):
        top, bottom = rows[y], rows[y + 1]
        sums = [a + b for a, b in zip(top, bottom)]
        line = bytearray(width * 2)
        for x in range(0, width * 2, 4):
            base = 2 * x
            for c in range(4):
                line[x + c] = (sums[base + c] + sums[base + 4 + c] + 2) // 4
        half.append(line)
    return half


def texel_copies(label, name, png, png_dir):
    """The point-sampled copies of a background: as it is and at half size
    (written beside it)."""
    width, height, rows = read_png(os.path.join(png_dir, png))
    if width % 2 or height % 2:
        fail("%s: %d x %d, a background's sides must be even" % (png, width, height))
    half = os.path.splitext(png)[0] + "-half.png"
    write_png(os.path.join(png_dir, half), width // 2, half_size(width, height, rows))
    return [texture(label + "Point", name + "Point", png, filter_mode=0),
            texture(label + "Half", name + "Half", half, filter_mode=0)]


def half_copy(label, name, png, png_dir):
    """A picture at half size (written beside it), sampled point by point:
    the front end draws it texel for pixel where the picture itself would be
    drawn at half its size."""
    width, height, rows = read_png(os.path.join(png_dir, png))
    if width % 2 or height % 2:
        fail("%s: %d x %d, a picture with a half-size copy must have even sides" % (png, width, height))
    half = os.path.splitext(png)[0] + "-half.png"
    write_png(os.path.join(png_dir, half), width // 2, half_size(width, height, rows))
    return texture(label + "Half", name + "Half", half, filter_mode=0)


# The menu's panel tile at half size, TILE_RUN_SLICES times under each other,
# sampled point by point: the panels draw their tiles from it texel for
# pixel on views half the design's size, several at once.
TILE_RUN = ("FrontEndPanelTileTexture", "FrontEndPanelTilesHalfTexture", "PanelTilesHalf")
TILE_RUN_SLICES = 16


def tile_run(png, png_dir):
    """The half-size run of the panel tile (written beside it)."""
    width, height, rows = read_png(os.path.join(png_dir, png))
    if width % 2 or height % 2:
        fail("%s: %d x %d, the panel tile's sides must be even" % (png, width, height))
    run = os.path.splitext(png)[0] + "-run-half.png"
    write_png(os.path.join(png_dir, run), width // 2, half_size(width, height, rows) * TILE_RUN_SLICES)
    return texture(TILE_RUN[1], TILE_RUN[2], run, filter_mode=0)


# The popup's dimming as the front end draws it: the GUI's tint (clear black,
# FrontEndController.kDimColour, whose alpha reaches the vertices as 89 of
# 255) doubled, as the GUI's own material doubles it, times each texel, the
# colour then multiplied by the alpha. Written as it is over the screen with
# premultiplied blending, it gives the pixels of the tinted picture blended
# by its alpha, for a software GL's cheaper per-pixel path.
DIM_COPY = ("FrontEndPopupDimTexture", (0, 0, 0, 89))


def tinted_copy(label, name, png, png_dir, tint):
    """The picture at a GUI tint, premultiplied (written beside it)."""
    width, height, rows = read_png(os.path.join(png_dir, png))
    factors = [min(2 * t, 255) for t in tint]
    tinted = []
    for row in rows:
        line = bytearray(len(row))
        for x in range(0, len(row), 4):
            alpha = (row[x + 3] * factors[3] + 127) // 255
            for c in range(3):
                line[x + c] = (((row[x + c] * factors[c] + 127) // 255) * alpha + 127) // 255
            line[x + 3] = alpha
        tinted.append(line)
    out = os.path.splitext(png)[0] + "-tinted.png"
    write_png(os.path.join(png_dir, out), width, tinted)
    return texture(label + "Tinted", name + "Tinted", out, filter_mode=0)


def describe(pictures, png_dir, out, point=(), half=()):
    objects = [{"label": "SplashTexture", "class": "Texture2D",
                "fields": {"m_Name": "Splash", "m_TextureFormat": 3, "m_MipMap": False,
                           "m_TextureSettings": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1},
                           "image data": {"png": "splash.png"}}},
               texture("HudAtlasTexture", "HudAtlas", ATLAS_FILE)]
    for svg, w, h, resource, label in pictures:
        if resource == "@atlas":
            continue
        png = png_name(svg)
        if not os.path.isfile(os.path.join(png_dir, png)):
            fail("%s: not rasterised (no %s)" % (svg, png))
        objects.append(texture(label, resource.split("/")[-1], png, filter_mode=0 if label in point else 1))
        if label in TEXEL_COPIES:
            objects += texel_copies(label, resource.split("/")[-1], png, png_dir)
        if label in half:
            objects.append(half_copy(label, resource.split("/")[-1], png, png_dir))
        if label == TILE_RUN[0]:
            objects.append(tile_run(png, png_dir))
        if label == DIM_COPY[0]:
            objects.append(tinted_copy(label, resource.split("/")[-1], png, png_dir, DIM_COPY[1]))
    labels = [o["label"] for o in objects]
    if len(set(labels)) != len(labels):
        fail("a label is listed twice")
    for number, o in enumerate(objects, 1):
        o["id"] = number
    text = json.dumps({"file": "art.assets", "objects": [dict(id=o["id"], **{k: v for k, v in o.items() if k != "id"})
                                                         for o in objects]}, indent=1)
    temporary = out + ".part"
    with open(temporary, "w", encoding="utf-8") as stream:
        stream.write(text + "\n")
    os.replace(temporary, out)


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("atlas", "describe"):
        sys.exit(__doc__)
    what, listing, png_dir, out = sys.argv[1:]
    pictures, point, half = read_pictures(listing)
    if what == "atlas":
        pack_atlas(pictures, png_dir, out)
    else:
        describe(pictures, png_dir, out, point, half)


if __name__ == "__main__":
    main()
