#!/usr/bin/env bash
# Doppler in the headless player: three sources head for a listener at a
# tenth of the speed of sound (343.3 m/s, so the Doppler-shifted rate is
# 343.3 / (343.3 - 34.33) = 1.1111), and the probe script logs how fast
# each one's clip played over one second of frames. A source on a rigid body
# takes the body's velocity: "Thrown", whose body moves, is shifted;
# "Teleported", whose body rests while its transform is moved, is not (its
# position difference would have shifted it). "Walker", without a body,
# takes its position difference and is shifted.
# Usage: vexil-doppler-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

run_on_data run-status "$vexil" 60 100

line="$(grep '^doppler ' "$work/out")"
read -r _ _ thrown _ teleported _ walker <<<"$line"
within() { # value low high
    awk -v v="${1:-x}" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v + 0 == v && v >= lo && v <= hi) }'
}
within "$thrown" 1.105 1.117
check body-velocity-shifts $? "the thrown body's source played at ${thrown:-?}, expected 1.1111: $line"
within "$teleported" 0.995 1.005
check resting-body-unshifted $? "the resting body's source played at ${teleported:-?}, expected 1: $line"
within "$walker" 1.105 1.117
check position-difference-shifts $? "the walker's source played at ${walker:-?}, expected 1.1111: $line"
echo "$line"

finish vexil-doppler
