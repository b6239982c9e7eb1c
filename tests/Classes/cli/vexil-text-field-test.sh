#!/usr/bin/env bash
# A level script's text field in the headless player, edited through the
# on-screen keyboard that the input replay drives: the replayed tap opens
# the keyboard, the replay types "Vexil" and presses Return, the script logs
# the text and the field shows its glyphs. Below it three text editors draw
# on the frame: a short text keeps the scroll at 0, a long one with the
# cursor at its end scrolls the cursor to the field's right edge, and a
# selection over spaces shows the selection colour where the editor puts it.
# Usage: vexil-text-field-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER FONT_RESOURCES
#        BUILTIN_SHADERS MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
font_resources="$5"
builtin_shaders="$6"
managed="$7"
. "$(dirname "$0")/checks.sh"

build_gui_data "$databuilder" "$descriptions" "$font_resources" "$builtin_shaders" "$managed"

cat >"$work/replay.txt" <<'REPLAY'
# a tap in the field (view points, origin top left), then the keyboard
3 touch down 0 160 45
4 touch up 0 160 45
6 text Vexil
8 keyboard return
REPLAY
run_replay_screenshot "$vexil"
grep -qFx "text field done 'Vexil'" "$work/out"
check typed-text $? "the script did not log the typed text: $(grep -E "text field|Exception" "$work/out")"
[ "$(grep -c "^text field done" "$work/out")" -eq 1 ]
check done-once $? "$(grep "^text field done" "$work/out")"

# Rows count from the top. The field is red with white glyphs from x = 44.
"$frame_check" region "$work/frame.png" 24 \
    "44,25,100,40!255,0,0" "200,22,78,46=255,0,0" "0,0,320,18=0,0,128" "0,72,320,26=0,0,128"
check field-glyphs $? "the typed text is not drawn in the field"

# What the editors report of themselves; every number is the style's.
line() { grep -m1 "^editor $1 " "$work/out"; }
read -r _ _ _ short_scroll _ _ _ _ _ _ _ _ _ <<<"$(line short)"
[ "$short_scroll" = "0" ]
check short-keeps-scroll $? "$(line short)"
read -r _ _ _ long_scroll _ long_cursor _ long_inner _ <<<"$(line long)"
python3 -c "import sys; s, c, w = map(float, sys.argv[1:]); sys.exit(0 if s > 0 and abs(s - (c - w)) < 0.01 else 1)" \
    "${long_scroll:-0}" "${long_cursor:-0}" "${long_inner:-0}"
check long-scrolls-to-the-edge $? "$(line long)"
read -r _ _ _ _ _ _ _ _ _ from to top height <<<"$(line spaces)"
region="$(python3 -c "import sys; f, t, y, h = map(float, sys.argv[1:]); print('%d,%d,%d,%d' % (f + 2, y + 2, t - f - 4, h - 4))" \
    "${from:-0}" "${to:-0}" "${top:-0}" "${height:-0}")"
"$frame_check" region "$work/frame.png" 24 "$region=128,128,255"
check selection-drawn $? "no selection colour at $region: $(line spaces)"
# The selection is not the field's background: outside it the red shows.
"$frame_check" region "$work/frame.png" 24 "250,225,25,30=255,0,0"
check selection-bounded $? "the selection runs past its end: $(line spaces)"

finish vexil-text-field
