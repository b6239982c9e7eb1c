#!/usr/bin/env bash
# One-shots through a low-pass filter and a reverb zone in the headless
# player: the probe script plays a 0.1 s chirp at 4 kHz as a one-shot from a
# source whose low-pass filter cuts above 300 Hz, then from one without a
# filter, while the listener stands in a cave's reverb zone. The player writes
# its mix (--audio-mix); the filtered chirp must sound far quieter than the
# plain one, the plain one must ring on after it ended, and nothing may sound
# before the first one-shot.
# Usage: vexil-oneshot-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

"$databuilder" --managed "$managed" "$work/Data" "$descriptions"/*.json >"$work/build-out" 2>&1
check build-data $? "$(cat "$work/build-out")"
copy_test_assemblies "$managed"

run_on_data run-status "$vexil" 60 110 --audio-mix "$work/mix.wav"

line="$(grep '^oneshot ' "$work/out")"
read -r _ _ muffled _ clear <<<"$line"
check probe-line $? "no probe line: $(tail -20 "$work/out")"

# Loudness (RMS of the left channel) of frames [from, to) at 735 samples a
# frame; the one-shot fired in a frame's script update sounds from that
# frame's mix on.
levels="$(python3 - "$work/mix.wav" "${muffled:-20}" "${clear:-60}" <<'PY'
import math, struct, sys, wave
mix = wave.open(sys.argv[1], "rb")
assert mix.getnchannels() == 2 and mix.getframerate() == 44100
data = mix.readframes(mix.getnframes())
left = struct.unpack("<%dh" % (len(data) // 2), data)[0::2]
muffled, clear = int(sys.argv[2]), int(sys.argv[3])
def rms(first_frame, last_frame):
    part = left[(first_frame - 1) * 735:(last_frame - 1) * 735]
    return math.sqrt(sum(s * s for s in part) / max(1, len(part))) / 32767.0
# before, the muffled chirp, the plain chirp, the plain chirp's tail
print("%.6f %.6f %.6f %.6f" % (rms(2, muffled - 2), rms(muffled, muffled + 7), rms(clear, clear + 7),
                               rms(clear + 12, clear + 40)))
PY
)"
check read-mix $? "the mix could not be read: $levels"
read -r before filtered plain tail <<<"$levels"
ratio() { # a b factor: a < b * factor
    awk -v a="${1:-x}" -v b="${2:-x}" -v f="$3" 'BEGIN { exit !(a + 0 == a && b + 0 == b && a < b * f) }'
}
ratio "$before" 0.0001 1
check silent-before $? "sound before the first one-shot: $levels"
ratio 0.05 "$plain" 1
check plain-chirp-sounds $? "the unfiltered one-shot is missing: $levels"
ratio "$filtered" "$plain" 0.5
check low-pass-cuts $? "the filtered one-shot is not quieter: $levels"
ratio 0.003 "$tail" 1
check reverb-tail $? "no reverb after the chirp ended: $levels"
echo "$line levels $levels"

finish vexil-oneshot
