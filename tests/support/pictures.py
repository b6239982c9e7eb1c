"""Pictures for the tests' checks: PNG reading and writing, what makes a
picture drawn rather than a flat fill, and comparing a region of a
player's screenshot with the rasterised picture that should be drawn
there."""
import ctypes
import itertools
import struct
import zlib


_AND_255 = (255).__and__
_BYTE_MASKS = {}


def _unfilter(kind, line, previous, channels):
    """One PNG row with its filter undone. None, Sub and Up run at the
    interpreter's C speed (prefix sums per channel; bytes added eight bits
    at a time inside one big integer); Average and Paeth go byte by byte."""
    n = len(line)
    if kind == 0:
        return line
    if kind == 1:
        for k in range(channels):
            line[k::channels] = bytes(map(_AND_255, itertools.accumulate(line[k::channels])))
        return line
    if kind == 2:
        if n not in _BYTE_MASKS:
            _BYTE_MASKS[n] = (int.from_bytes(b"\x7f" * n, "little"), int.from_bytes(b"\x80" * n, "little"))
        low, high = _BYTE_MASKS[n]
        a, b = int.from_bytes(line, "little"), int.from_bytes(previous, "little")
        return bytearray((((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(n, "little"))
    if kind == 3:
        for i in range(channels):
            line[i] = (line[i] + previous[i] // 2) & 255
        for i in range(channels, n):
            line[i] = (line[i] + (line[i - channels] + previous[i]) // 2) & 255
        return line
    if kind == 4:
        # The first pixel has no left neighbours: Paeth predicts the one above.
        for i in range(channels):
            line[i] = (line[i] + previous[i]) & 255
        for i in range(channels, n):
            a, b, c = line[i - channels], previous[i], previous[i - channels]
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - c - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        return line
    raise ValueError("unknown PNG row filter %d" % kind)


# Chunks that leave the pixels as the file stores them: with any other
# (gamma, colour profiles, transparency keys) the system's decoder would
# convert what this module's own decoder reads as stored.
_PLAIN_CHUNKS = {b"IHDR", b"IDAT", b"IEND", b"bKGD", b"pHYs", b"tIME", b"tEXt", b"zTXt", b"iTXt"}


class _PngImage(ctypes.Structure):
    """libpng's png_image, the state of its simplified reading interface."""
    _fields_ = [("opaque", ctypes.c_void_p), ("version", ctypes.c_uint32), ("width", ctypes.c_uint32),
                ("height", ctypes.c_uint32), ("format", ctypes.c_uint32), ("flags", ctypes.c_uint32),
                ("colormap_entries", ctypes.c_uint32), ("warning_or_error", ctypes.c_uint32),
                ("message", ctypes.c_char * 64)]


_libpng = []


def _system_png():
    """The system's libpng (the one the player writes its screenshots
    with), or None where it cannot be loaded; looked up once."""
    if not _libpng:
        try:
            lib = ctypes.CDLL("libpng16.so.16")
            lib.png_image_begin_read_from_memory.argtypes = [ctypes.POINTER(_PngImage), ctypes.c_void_p,
                                                             ctypes.c_size_t]
            lib.png_image_finish_read.argtypes = [ctypes.POINTER(_PngImage), ctypes.c_void_p, ctypes.c_void_p,
                                                  ctypes.c_int32, ctypes.c_void_p]
            lib.png_image_free.argtypes = [ctypes.POINTER(_PngImage)]
        except (OSError, AttributeError):
            lib = None
        _libpng.append(lib)
    return _libpng[0]


def _rows_by_libpng(data, width, height):
    """The picture's RGBA rows from the top, decoded by libpng at C speed
    (a large screenshot takes the interpreter's own decoder most of a
    second), or None where libpng is missing or refuses the file."""
    lib = _system_png()
    if lib is None:
        return None
    image = _PngImage(version=1)
    if not lib.png_image_begin_read_from_memory(ctypes.byref(image), data, len(data)):
        return None
    # 8-bit RGBA (colour and alpha flags), as stored: no gamma change.
    image.format = 3
    if image.width != width or image.height != height:
        lib.png_image_free(ctypes.byref(image))
        return None
    stride = 4 * width
    pixels = ctypes.create_string_buffer(stride * height)
    if not lib.png_image_finish_read(ctypes.byref(image), None, pixels, stride, None):
        return None
    whole = pixels.raw
    return [bytearray(whole[y * stride:(y + 1) * stride]) for y in range(height)]


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_flat(path, width, height, rgb):
    """An 8-bit RGB PNG of one colour (RGB, a triple of 0-255) at PATH:
    rows unfiltered, zlib's default compression, no chunk but IHDR, IDAT
    and IEND (the same bytes for the same arguments every time)."""
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + _chunk(b"IDAT", zlib.compress(rows)) + _chunk(b"IEND", b""))


class Picture:
    """An 8-bit RGB or RGBA PNG, non-interlaced, as RGBA rows from the top."""

    def __init__(self, path):
        data = open(path, "rb").read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(path + ": not a PNG file")
        pos, idat, channels, plain = 8, b"", 4, True
        while pos + 8 <= len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
                if depth != 8 or colour not in (2, 6) or interlace:
                    raise ValueError(path + ": only 8-bit RGB or RGBA PNG files without interlacing are read")
                channels = 3 if colour == 2 else 4
            elif kind == b"IDAT":
                idat += body
            plain = plain and kind in _PLAIN_CHUNKS
            pos += 12 + length
        self.rows = _rows_by_libpng(data, self.width, self.height) if plain else None
        if self.rows is not None:
            return
        raw = zlib.decompress(idat)
        stride = self.width * channels
        self.rows, previous = [], bytearray(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            line = _unfilter(raw[start], bytearray(raw[start + 1:start + 1 + stride]), previous, channels)
            previous = line
            if channels == 3:
                rgba = bytearray(4 * self.width)
                for k in range(3):
                    rgba[k::4] = line[k::3]
                rgba[3::4] = b"\xff" * self.width
                line = rgba
            self.rows.append(line)

    def rgb_rows(self):
        """The pixels as (r, g, b) tuples, a list a row, from the top."""
        return [list(zip(row[0::4], row[1::4], row[2::4])) for row in self.rows]

    def rgba(self, x, row):
        """The pixel at column x and row (from the top), clamped to the picture."""
        x = min(self.width - 1, max(0, int(x)))
        row = min(self.height - 1, max(0, int(row)))
        return tuple(self.rows[row][4 * x:4 * x + 4])

    def up(self, x, y_up):
        """The RGB pixel whose centre is nearest (x, y) with y up."""
        return self.rgba(x, self.height - 1 - int(y_up))[:3]

    def crop(self, x0, y0, x1, y1):
        """The part (x0, y0)-(x1, y1) with y up from the bottom, as a picture."""
        part = Picture.__new__(Picture)
        part.width, part.height = x1 - x0, y1 - y0
        part.rows = [bytearray(self.rows[self.height - y1 + r][4 * x0:4 * x1]) for r in range(part.height)]
        return part


def colour_count(picture, step=32):
    """Distinct colours of the visible pixels, each channel in steps of STEP."""
    levels = bytes(v // step for v in range(256))
    visible = bytes(v >= 128 for v in range(256))
    seen = set()
    for row in picture.rows:
        shown = row[3::4].translate(visible)
        quantised = row.translate(levels)
        seen.update(zip(itertools.compress(quantised[0::4], shown), itertools.compress(quantised[1::4], shown),
                        itertools.compress(quantised[2::4], shown)))
    return len(seen)


_PARTLY_COVERED = bytes(16 <= v <= 239 for v in range(256))


def soft_edges(picture, enough=None):
    """How many pixels lie on an anti-aliased edge: partly covered (alpha
    between 16 and 239), or between two neighbours that differ by more than
    60 and taking a value part-way between them. Counting may stop once
    ENOUGH are found."""
    count = sum(row[3::4].translate(_PARTLY_COVERED).count(1) for row in picture.rows)
    if count:
        return count
    for row in picture.rows:
        for i in range(4, len(row) - 4, 4):
            a, b, c = row[i - 4:i - 1], row[i:i + 3], row[i + 4:i + 7]
            if sum(abs(a[k] - c[k]) for k in range(3)) > 60 and \
                    all(min(a[k], c[k]) - 2 <= b[k] <= max(a[k], c[k]) + 2 for k in range(3)) and \
                    min(sum(abs(b[k] - a[k]) for k in range(3)), sum(abs(b[k] - c[k]) for k in range(3))) >= 15:
                count += 1
                if enough is not None and count >= enough:
                    return count
    return count


def drawn(picture):
    """Why the picture is not a drawn picture, or None when it is one: at
    least four colours and an anti-aliased edge."""
    colours = colour_count(picture)
    if colours < 4:
        return "%d colours: a flat fill" % colours
    if soft_edges(picture, enough=4) < 4:
        return "no anti-aliased edge"
    return None


def compare(frame, rect, reference, tolerance=28, margin=0.12, steps=14, skip=None):
    """How a region of a screenshot matches the picture stretched over it.

    frame: the screenshot; rect: (left, bottom, right, top) in its pixels
    with y up, the whole rectangle the picture is drawn over; reference: the
    rasterised picture. Points on a grid inside the rectangle are compared
    where the reference is opaque and smooth around the point (drawn through
    bilinear filtering, edges and fine detail shift by a pixel or two), and
    not where skip(x, y), when given, says the point is covered by another.
    Returns (points compared, points within tolerance)."""
    left, bottom, right, top = rect
    compared = matched = 0
    for j in range(steps + 1):
        for i in range(steps + 1):
            u = margin + (1 - 2 * margin) * i / steps
            v = margin + (1 - 2 * margin) * j / steps
            rx, rrow = u * reference.width, (1 - v) * reference.height
            want = reference.rgba(rx, rrow)
            if want[3] < 255:
                continue
            # Smooth: the neighbourhood a screen pixel spans in the reference.
            sx = max(2.0, reference.width / max(1.0, right - left) * 1.5)
            sy = max(2.0, reference.height / max(1.0, top - bottom) * 1.5)
            around = [reference.rgba(rx + dx, rrow + dy) for dx in (-sx, 0, sx) for dy in (-sy, 0, sy)]
            if any(p[3] < 255 or sum(abs(p[k] - want[k]) for k in range(3)) > 36 for p in around):
                continue
            x, y = left + u * (right - left), bottom + v * (top - bottom)
            if skip is not None and skip(x, y):
                continue
            got = frame.up(x, y)
            compared += 1
            if all(abs(got[k] - want[k]) <= tolerance for k in range(3)):
                matched += 1
    return compared, matched


def shows(frame, rect, reference, need=0.85, at_least=6, skip=None):
    """Why the region does not show the picture, or None when it does."""
    compared, matched = compare(frame, rect, reference, skip=skip)
    if compared < at_least:
        # A small picture full of detail: look closer.
        compared, matched = compare(frame, rect, reference, skip=skip, steps=40)
    if compared < at_least:
        return "only %d smooth opaque points to compare" % compared
    if matched < need * compared:
        return "%d of %d points match the picture" % (matched, compared)
    return None


def best_match(frame, rect, references):
    """The index of the reference the region matches best (mean difference
    over the points where every reference is opaque), and the differences."""
    left, bottom, right, top = rect
    steps, scores = 16, []
    for reference in references:
        total = n = 0
        for j in range(1, steps):
            for i in range(1, steps):
                u, v = i / steps, j / steps
                want = reference.rgba(u * reference.width, (1 - v) * reference.height)
                got = frame.up(left + u * (right - left), bottom + v * (top - bottom))
                total += sum(abs(got[k] - want[k]) for k in range(3))
                n += 1
        scores.append(total / max(1, n))
    return min(range(len(scores)), key=lambda k: scores[k]), scores
