"""The game's profile file ("Profile.dat") for the player tests: its
checksum, its items read in order with where each lies, and the file
written back whole with its checksum made again.

The file is a little-endian checksum (the CRC-32 of every later byte plus
the game's constant) followed by its items: the format version, music and
sound volumes, the statistics selection, a flag, the account's three
scrambled texts, the unlocks, the best records, the achievements, the
counters, the score tables, the friends, the analytics and online-score
switches, the statistics, the coins, two flags and the profile flags.
Texts are a 7-bit length (low bits first) and their UTF-8 bytes; scrambled
texts an int32 length and their bytes; lists of ints an int32 count and
the ints.

    import profile_file
    data = profile_file.read(path)          # bytearray; ValueError when
                                            # the checksum does not match
    profile = profile_file.parse(data)      # every item, or ValueError
    struct.pack_into("<ifif", data, profile.best[1].values_at, ...)
    profile_file.write(path, data)          # checksum made, file replaced whole
"""
import os
import struct
import tempfile
import zlib

CHECKSUM_ADDEND = 0x5645584C


def checksum(data):
    """The checksum the file's first four bytes must hold for these bytes
    (the whole file: the checksum's own four are left out)."""
    return (zlib.crc32(bytes(data[4:])) + CHECKSUM_ADDEND) & 0xFFFFFFFF


def checksum_matches(data):
    return len(data) >= 4 and struct.unpack_from("<I", data, 0)[0] == checksum(data)


def read(path, check=True):
    """The file's bytes; a ValueError when check is set and its checksum
    does not match."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if check and not checksum_matches(data):
        raise ValueError("%s: checksum mismatch" % path)
    return data


def seal(data):
    """Puts the checksum of the bytes after it into the first four."""
    struct.pack_into("<I", data, 0, checksum(data))
    return data


def write(path, data):
    """Writes the bytes with their checksum made again, whole or not at all:
    a temporary file beside the target, then renamed over it."""
    data = seal(bytearray(data))
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(prefix=".profile-", dir=folder)
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def text_bytes(value):
    """A text as the file holds it: its 7-bit length and its UTF-8 bytes."""
    raw = value.encode("utf-8") if isinstance(value, str) else bytes(value)
    n, prefix = len(raw), bytearray()
    while True:
        prefix.append((n & 0x7F) | (0x80 if n > 0x7F else 0))
        n >>= 7
        if not n:
            return bytes(prefix) + raw


class BestRecord:
    """A board's best record; at is where its name starts, values_at where
    its five numbers (int score, float time, int period score, float period
    time, int period) start."""

    def __init__(self, at, name, values_at, values):
        self.at, self.name, self.values_at = at, name, values_at
        self.score, self.time, self.period_score, self.period_time, self.period = values


class Profile:
    """Every item of a profile file; at maps an item's name to the byte
    where it starts."""


class _Cursor:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise ValueError("the file ends at byte %d, inside an item at %d" % (len(self.data), self.at))
        self.at += n
        return bytes(self.data[self.at - n:self.at])

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def flag(self):
        return self.take(1)[0] != 0

    def text(self):
        length = shift = 0
        while True:
            b = self.take(1)[0]
            length |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                break
        return self.take(length).decode("utf-8")

    def ints(self):
        return [self.i32() for _ in range(self.i32())]


def parse(data):
    """Every item in order to the file's end (the checksum is not checked
    here: read does that); a ValueError says where the bytes stop making
    a profile."""
    c, p = _Cursor(data), Profile()
    p.at = {}

    def item(name, value):
        p.at[name] = c.at
        setattr(p, name, value())

    item("checksum", lambda: struct.unpack("<I", c.take(4))[0])
    item("version", c.f32)
    item("music", c.f32)
    item("sound", c.f32)
    item("selection", c.i32)
    item("spare", c.flag)
    item("account", lambda: [c.take(c.i32()) for _ in range(3)])
    item("unlocks", c.ints)

    def best():
        records = []
        for _ in range(c.i32()):
            at = c.at
            name = c.text()
            values_at = c.at
            records.append(BestRecord(at, name, values_at, (c.i32(), c.f32(), c.i32(), c.f32(), c.i32())))
        return records

    item("best", best)
    item("achievements", c.ints)
    item("counters", c.ints)

    def tables():
        boards, size = c.i32(), c.i32()
        return [[(c.text(), c.i32(), c.f32()) for _ in range(size)] for _ in range(boards)]

    item("tables", tables)
    item("friends", lambda: [struct.unpack("<5i", c.take(20)) for _ in range(c.i32())])
    item("analytics", c.flag)
    item("online_scores", c.flag)
    item("stats", c.ints)
    item("coins", c.i32)
    item("cleared_at_startup", c.flag)
    item("full_motion", c.flag)
    item("flags", c.i32)
    if c.at != len(data):
        raise ValueError("%d bytes after the last item" % (len(data) - c.at))
    return p
