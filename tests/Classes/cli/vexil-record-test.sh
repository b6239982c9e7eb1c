#!/usr/bin/env bash
# A target game played by a new player from the main menu to a new record,
# headless at 320 x 480, by the player's own replayed input, with one
# scratch data folder:
# - the first run: the welcome notice closed, the target game's button, the
#   setup screen's play, the item shop's play, the start touch; three turns
#   that push the target block each time (aimed the way tower-turns.py aims
#   them, in a run that starts in play; moved here by the frames the way in
#   takes), a streak of three ("Hat Trick"), then the clock runs out. The
#   results menu's exit goes back to the setup screen, which asks for the
#   new record's name: "Zed" typed on the on-screen keyboard and Done, back
#   to the main menu, and the target game's button again: the setup screen
#   shows Zed as the record's holder. The profile then holds the record
#   under that name, the coins the game earned (6 for the pushed targets,
#   25 for the season's best) and the achievement;
# - the next run loads that profile and says so (coins and achievements),
#   and the item shop before a target game draws that balance, not a new
#   player's.
# Usage: vexil-record-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

xdg="$work/xdg"
profile="$xdg/vexil/Documents/Local/Profile.dat"
panel_body=238,230,204

run() { # name frames replay [xdg]
    local name="$1" frames="$2" replay="$3" home="${4:-$xdg}"
    XDG_DATA_HOME="$home" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$frames" --input-replay "$replay" --screenshot "$work/$name.png" >"$work/$name.out" 2>&1 \
        </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

# Into the target game's play (a fresh profile: the welcome notice's OK
# first), as in the menu test.
for tap in "100 160 272" "120 119 270" "200 266 447" "300 266 447" "335 4 240"; do
    set -- $tap
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
done >"$work/record.replay"
cat >>"$work/record.replay" <<'EOF'
375 touch down 1 227.78 323.72
376 touch up 1 227.78 323.72
403 touch down 2 208.55 259.64
405 touch up 2 208.55 259.64
480 touch down 3 159.34 56.59
481 touch up 3 159.34 56.59
541 touch down 4 230.72 341.86
542 touch up 4 230.72 341.86
570 touch down 5 208.06 259.63
572 touch up 5 208.06 259.63
645 touch down 6 157.62 56.90
646 touch up 6 157.62 56.90
700 touch down 7 206.40 268.95
701 touch up 7 206.40 268.95
714 touch down 8 206.73 259.41
716 touch up 8 206.73 259.41
782 touch down 9 163.33 58.90
783 touch up 9 163.33 58.90
8300 touch down 0 95 316
8301 touch up 0 95 316
8400 touch down 0 160 165
8401 touch up 0 160 165
8405 text Zed
8406 keyboard return
8420 touch down 0 29 455
8421 touch up 0 29 455
8540 touch down 0 119 270
8541 touch up 0 119 270
EOF
run record 8630 "$work/record.replay"
# The record row: "Zed" drawn in the holder's cell (its left part), the
# panel's body right of so short a name (the default "Player" or the name
# field's highlight would cover it).
"$frame_check" region "$work/record.png" 24 "70,158,30,14!$panel_body" "104,158,12,14=$panel_body" >/dev/null
check holder-shown $? "$("$frame_check" region "$work/record.png" 24 "70,158,30,14!$panel_body" \
    "104,158,12,14=$panel_body" 2>&1 | tail -2)"
# The target game's best record (board 1) under the typed name: its text
# (length byte, "Zed") and score follow the first board's record in the file.
python3 - "$profile" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"\x03Zed")
sys.exit(0 if at > 0 and struct.unpack("<i", data[at + 4:at + 8])[0] > 0 else 1)
PY
check record-saved $? "no record named Zed with a score in $profile"

printf '30 touch down 0 1 1\n31 touch up 0 1 1\n' >"$work/idle.replay"
run loaded 40 "$work/idle.replay"
grep -qF "ProfileManager: the profile in $xdg/vexil/Documents/Local/ is loaded: 231 coins, 1 of 28 achievements" \
    "$work/loaded.out"
check coins-and-achievement-kept $? "$(grep ProfileManager "$work/loaded.out")"

# The item shop before a target game, for the same profile and for a new
# one: the balance differs (231 against 200).
for tap in "120 119 270" "200 266 447"; do
    set -- $tap
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
done >"$work/shop.replay"
run shop 278 "$work/shop.replay"
{ printf '100 touch down 0 160 272\n101 touch up 0 160 272\n'; cat "$work/shop.replay"; } >"$work/new-shop.replay"
run new-shop 278 "$work/new-shop.replay" "$work/xdg-new"
"$frame_check" differ "$work/shop.png" "$work/new-shop.png" "98,18,30,20>5" "140,150,100,100<1" >/dev/null
check balance-shown $? "$("$frame_check" differ "$work/shop.png" "$work/new-shop.png" "98,18,30,20>5" \
    "140,150,100,100<1" 2>&1 | tail -2)"

finish vexil-record
