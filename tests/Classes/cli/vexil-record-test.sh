#!/usr/bin/env bash
# A target game played by a new player from the main menu to a new record,
# headless at 320 x 480, by the player's own replayed input, with one
# scratch data folder and the local game centre (a JSON file) signed in:
# - the first run: the welcome notice closed, the target game's button, the
#   setup screen's play, the item shop's play, the start touch; three turns
#   that push the target block each time (aimed the way tower-turns.py aims
#   them, in a run that starts in play; moved here by the frames the way in
#   takes), a streak of three ("Hat Trick"), then the clock runs out. The
#   results menu's exit goes back to the setup screen, which asks for the
#   new record's name: "Zed" typed on the on-screen keyboard and Done, back
#   to the main menu, and the target game's button again: the setup screen
#   shows Zed as the record's holder. The signed-in player's profile then
#   holds the record under that name, the coins the game earned (4 for the
#   pushed targets, 25 for the season's best) and the achievement, and the
#   game centre's file holds the achievement at 100 per cent;
# - the next run loads that profile and says so (coins and achievements),
#   and the item shop before a target game draws that balance, not a new
#   player's;
# - a run from the main menu's scores button to the leaderboard screen and
#   its achievements button: the achievements screen, its grid dragged up to
#   its last rows, draws the earned icon in its own colours and the others
#   tinted.
# Usage: vexil-record-test.sh VEXIL FRAME_CHECK DATA_FOLDER ART_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
art="$4/achievements"
. "$(dirname "$0")/checks.sh"

xdg="$work/xdg"
# The local game centre, its player signed in: the game keeps that player's
# profile in a folder of its own. The player has no alias: a new profile
# takes the alias as its records' name only when the game centre's player
# data has loaded by then, and the record's name field would start with it.
centre="$work/centre.json"
cat >"$centre" <<'CENTRE'
{ "localPlayer": "G:7",
  "players": [ { "id": "G:7" } ],
  "boards": {} }
CENTRE
printf 'game_centre_file = %s\nreachability = reachable\n' "$centre" >"$work/settings.conf"
documents="$xdg/vexil/Documents/G_7"
profile="$documents/Profile.dat"
panel_body=238,230,204

run() { # name frames replay [xdg]: with the game centre for the scratch data folder
    local name="$1" frames="$2" replay="$3" home="${4:-$xdg}" settings=()
    [ "$home" = "$xdg" ] && settings=(--settings "$work/settings.conf")
    XDG_DATA_HOME="$home" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 \
        --quit-after "$frames" --input-replay "$replay" --screenshot "$work/$name.png" "${settings[@]}" \
        >"$work/$name.out" 2>&1 </dev/null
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
# The award reached the game centre with the record's submission.
python3 - "$centre" <<'PY'
import json, sys
players = json.load(open(sys.argv[1]))["players"]
signed_in = [p for p in players if p["id"] == "G:7"]
sys.exit(0 if len(signed_in) == 1 and signed_in[0].get("achievements", {}).get("streak3", {}).get("percent") == 100.0 else 1)
PY
check achievement-in-game-centre $? "no streak3 at 100 per cent for G:7: $(cat "$centre")"

# The next run loads the record's profile with its coins and achievement;
# its item shop before a target game draws that balance, and a new
# profile's does not (231 against 200).
for tap in "120 119 270" "200 266 447"; do
    set -- $tap
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
done >"$work/shop.replay"
run shop 278 "$work/shop.replay"
grep -qF "ProfileManager: the profile in $documents/ is loaded: 231 coins, 1 of 28 achievements" "$work/shop.out"
check coins-and-achievement-kept $? "$(grep ProfileManager "$work/shop.out")"
{ printf '100 touch down 0 160 272\n101 touch up 0 160 272\n'; cat "$work/shop.replay"; } >"$work/new-shop.replay"
run new-shop 278 "$work/new-shop.replay" "$work/xdg-new"
"$frame_check" differ "$work/shop.png" "$work/new-shop.png" "98,18,30,20>5" "140,150,100,100<1" >/dev/null
check balance-shown $? "$("$frame_check" differ "$work/shop.png" "$work/new-shop.png" "98,18,30,20>5" \
    "140,150,100,100<1" 2>&1 | tail -2)"

# The achievements: the scores button (frame 120, the menu's buttons in), the
# leaderboard screen's achievements button (526, 808 in the layout's 640 x
# 960, 100 x 100: its middle at 288, 429 here; frame 220, its buttons in).
# The icons pop in one after another, the last by frame 430; then a drag of
# 12 moves of 35 pixels up, and the finger rests before it lifts, so the
# grid stays 420 pixels up and does not glide.
{
    printf '120 touch down 0 95 388\n121 touch up 0 95 388\n220 touch down 0 288 429\n221 touch up 0 288 429\n'
    printf '430 touch down 0 160 460\n'
    for i in $(seq 1 12); do printf '%d touch move 0 160 %d\n' $((430 + i)) $((460 - 35 * i)); done
    printf '446 touch up 0 160 40\n'
} >"$work/achievements.replay"
run achievements 470 "$work/achievements.replay"
# Icon i in column i % 3 and row i / 3 of the grid (99 + 174 column,
# 232 + 141 row in the layout, 128 pixels square, drawn at half size); rows
# 5 to 9 (icons 15 to 27) are whole on the screen. Hat Trick (18) is earned.
icons=()
for i in $(seq 15 27); do
    how=tinted
    [ "$i" = 18 ] && how=plain
    where=$(awk -v i="$i" 'BEGIN { printf "%g,%g,64,64", (99 + 174 * (i % 3)) / 2, (232 + 141 * int(i / 3)) / 2 - 420 }')
    icons+=(icon "$work/achievements.png" "$art/$(printf %02d "$i").png" "$where" 145,135,119 "$how" +)
done
python3 "$(dirname "$0")/front-end-checks.py" "${icons[@]:0:${#icons[@]}-1}" >"$work/icons.check" 2>&1
check achievements-shown $? "$(grep -v ' from the ' "$work/icons.check")"

finish vexil-record
