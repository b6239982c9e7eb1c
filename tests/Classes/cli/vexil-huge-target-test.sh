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
centre=$(python3 - "$work/shot.png" "$(dirname "$0")/../../support" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import pictures
shot = pictures.Picture(sys.argv[1])
print(*shot.rgba(shot.width // 2, shot.height // 2)[:3])
PY
)
check screenshot-read $? "no screenshot: $(cat "$work/out" "$work/err")"
[ "$centre" != "255 0 0" ]
check camera-drew-nothing $? "the screen holds the camera's clear colour ($centre)"

finish vexil-huge-target
