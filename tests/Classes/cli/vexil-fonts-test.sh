#!/usr/bin/env bash
# The screens' fonts in the headless player: on screens 320, 480 and 640
# wide the application controller picks the fonts of its table (the HUD
# font and the small one, the medium one twice, the large one and the HUD
# font), every font resource resolves, and text measured in them grows with
# their sizes: small, HUD, medium, large.
# Usage: vexil-fonts-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

for resolution in 320x480 480x720 640x960; do
    VEXIL_OBSERVE=fonts timeout 200 "$vexil" --data "$data" --headless --resolution "$resolution" --fixed-fps 60 \
        --quit-after 100 >"$work/$resolution" 2>&1 </dev/null
    check "$resolution-status" $? "exit status: $(tail -20 "$work/$resolution")"
    python3 - "$work/$resolution" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "fonts"')]
if not rows:
    print("FAILED: no fonts line")
    sys.exit(1)
f = rows[0]
want = {320: ("HudFont", "SmallFont"), 480: ("MediumFont", "MediumFont"), 640: ("LargeFont", "HudFont")}
failures = []
if (f["primary"], f["secondary"]) != want[f["screen"][0]]:
    failures.append("at %s the fonts %s and %s, not %s" % (f["screen"], f["primary"], f["secondary"], want[f["screen"][0]]))
if f["found"] != ["HudFont", "SmallFont", "LargeFont", "MediumFont"]:
    failures.append("the font resources %s resolve to %s" % (f["names"], f["found"]))
hud, small, large, medium = f["heights"]
if not 0 < small < hud < medium < large:
    failures.append("the heights of \"Wg\" do not grow small, HUD, medium, large: %s" % f["heights"])
elif abs(large / small - 32 / 12) > 0.6:
    failures.append("the large font is not about 32 / 12 of the small one: %s" % f["heights"])
for line in failures:
    print("FAILED:", line)
sys.exit(1 if failures else 0)
PY
    check "$resolution-fonts" $? "see above"
done

finish vexil-fonts
