#!/usr/bin/env bash
# A level's point light that draws a halo glows at its place on the screen:
# the data folder holds the level (a camera looking at an orange point light
# of range 1 at full halo strength, one unit right of its axis) and the
# built-in resources with the engine's halo shader. The halo is brightest at
# the light, fades out towards its rim and leaves the rest of the frame black.
# Usage: vexil-halo-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER BUILTIN_DESCRIPTION
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
builtin="$5"
. "$(dirname "$0")/checks.sh"

build_and_screenshot "$vexil" "$databuilder" "$descriptions"/*.json "$builtin"
# The light projects to x = 160 + 160 / tan(30 degrees) / 5 = 215; the halo's
# radius is about 55 pixels.
"$frame_check" pixels "$work/frame.png" 12 215,160=255,128,0 5,5=0,0,0 314,314=0,0,0 100,160=0,0,0
check glow $? "the halo is not at the light's place"
"$frame_check" pixels "$work/frame.png" 30 242,160=191,96,0 215,187=191,96,0
check falloff $? "the halo does not fade towards its rim"

finish vexil-halo
