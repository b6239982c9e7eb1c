#!/usr/bin/env bash
# A camera whose target texture is 2^31 - 1 pixels wide: the texture cannot
# be made, which is reported, and the camera draws nothing in its place (the
# screen does not take its red clear colour); the run ends normally.
# Usage: vexil-huge-target-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

"$databuilder" "$work/Data" "$descriptions"/*.json >"$work/build-out" 2>&1
check build-data $? "$(cat "$work/build-out")"
mkdir -p "$work/Data/Managed"
cp "$managed/MirelEngine.dll" "$work/Data/Managed/"

"$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after 3 --screenshot "$work/shot.png" \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"
grep -qF "RenderTexture.Create failed: requested size is too large." "$work/out"
check create-reported $? "standard output: $(cat "$work/out")"

# The centre pixel of the last frame, as "r g b".
centre=$(python3 - "$work/shot.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat, width, height = 8, b"", 0, 0
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    at += 12 + length
raw = zlib.decompress(idat)
stride = width * 3
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        left = line[x - 3] if x >= 3 else 0
        up, corner = previous[x], previous[x - 3] if x >= 3 else 0
        if kind == 1:
            line[x] = (line[x] + left) & 255
        elif kind == 2:
            line[x] = (line[x] + up) & 255
        elif kind == 3:
            line[x] = (line[x] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(line)
    previous = line
pixel = rows[height // 2][(width // 2) * 3:(width // 2) * 3 + 3]
print(*pixel)
PY
)
check screenshot-read $? "no screenshot: $(cat "$work/out" "$work/err")"
[ "$centre" != "255 0 0" ]
check camera-drew-nothing $? "the screen holds the camera's clear colour ($centre)"

finish vexil-huge-target
