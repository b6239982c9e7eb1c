#!/usr/bin/env bash
# The player's profile across three runs of the shipped game (tower seed 1)
# in the headless player, all with one scratch data folder:
# - a new player taps into play from the front end, plays the first turn
#   through the tutorial by touches and the player quits: a new profile starts, and at the quit the profile file
#   is written with the tutorial done (flag word bit 7), and the analytics
#   file has the new profile's four test-group events;
# - the next run loads that profile and says so, with its coins,
#   achievements and flags;
# - with analytics switched off and the music turned down in that profile,
#   a game played adds no analytics line and the music plays softer;
# - after one byte of the file is flipped, the next run starts on a new
#   profile, says why, and keeps the damaged file beside it as
#   "Profile.dat.1", byte for byte.
# Usage: vexil-profile-test.sh VEXIL DATA_FOLDER SOUNDS_FOLDER
set -u
vexil="$1"
data="$2"
sounds="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

documents="$XDG_DATA_HOME/vexil/Documents"
profile="$documents/Local/Profile.dat"

run() { # name quit-after [replay]
    local name="$1" quit="$2" replay="${3:-}"
    local input=()
    [ -n "$replay" ] && input=(--input-replay "$replay")
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$quit" "${input[@]}" --audio-mix "$work/$name.wav" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-clean" $? "$(grep -B1 -A6 'Exception' "$work/$name" | head -16)"
}

# The tutorial's turn (a 320 x 480 reference screen, y up): the tap that
# selects the block the tutorial turned to, the push, the drop on top and
# the selection that ends the tutorial.
tutorial_turn | shipped_replay /dev/stdin "$work/turn.replay"

run first $((620 + PLAY_OFFSET)) "$work/turn.replay"
grep -qxF "ProfileManager: a new profile starts in $documents/Local/" "$work/first"
check first-new-profile $? "$(grep ProfileManager "$work/first")"
test -f "$profile"
check first-saved $? "no profile file at $profile: $(ls -R "$documents" 2>&1)"
flags=$(tail -c 4 "$profile" | od -An -tu4 | tr -d ' ')
test $((flags & 128)) -eq 128
check first-tutorial-done $? "the saved flag word is ${flags:-missing}"
test "$(stat -c %a "$profile")" = 600
check owner-only $? "the profile file's mode is $(stat -c %a "$profile")"
# The new profile has analytics on: the module logs, and the four test
# groups are reported once, each as its key with its label.
analytics="$XDG_CACHE_HOME/vexil/analytics.jsonl"
python3 - "$analytics" <<'PY'
import json, sys
groups = [json.loads(l).get("parameters") for l in open(sys.argv[1], encoding="utf-8")
          if json.loads(l).get("event") == "ProfileGroups"]
keys = [next(iter(p)) if isinstance(p, dict) and len(p) == 1 else None for p in groups]
sys.exit(0 if keys == ["grpA", "grpB", "grpC", "grpD"]
         and all(p[k] in ("A", "B") for p, k in zip(groups, keys)) else 1)
PY
check first-groups-reported $? "$(grep ProfileGroups "$analytics" 2>&1 | head -8)"
# The game played is in it, with its mode.
grep -q '"event":"Game"' "$analytics"
check first-game-logged $? "$(cat "$analytics" 2>&1 | head -12)"

run second 30
grep -qxF "ProfileManager: the profile in $documents/Local/ is loaded: 200 coins, 0 of 28 achievements, flags $flags" \
    "$work/second"
check second-loaded $? "$(grep ProfileManager "$work/second")"

# The player switches analytics off (the switch is kept in the profile
# file, item 22, 88 bytes before the end) and the music down to 25 (item 3,
# at byte 8); the checksum follows. The next run reads both at start-up: a
# game played then adds no analytics line, and the music plays at half the
# level of the run before.
python3 - "$profile" "$here/../../support" <<'PY'
import struct, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
import profile_file
path = sys.argv[1]
data = profile_file.read(path)
if data[-88] != 1 or data[-87] != 1:
    sys.exit("analytics and online scores are not both on at 88 and 87 bytes before the end")
if struct.unpack("<f", data[8:12])[0] != 50.0:
    sys.exit("the music volume at byte 8 is not 50")
if profile_file.parse(data).at["analytics"] != len(data) - 88:
    sys.exit("the shared profile reader finds the analytics switch elsewhere")
data[-88] = 0
data[8:12] = struct.pack("<f", 25.0)
profile_file.write(path, data)
PY
check analytics-switched-off $? "see above"
logged=$(wc -l <"$analytics")
shipped_replay /dev/null "$work/play.replay"
run quiet $((90 + PLAY_OFFSET)) "$work/play.replay"
# (The first run's lines show that this way in reaches play and logs it.)
grep -qF "ProfileManager: the profile in $documents/Local/ is loaded" "$work/quiet"
check quiet-loaded $? "$(grep ProfileManager "$work/quiet")"
test "$(wc -l <"$analytics")" = "$logged"
check quiet-no-analytics $? "$(tail -n +$((logged + 1)) "$analytics" | head -5)"
python3 "$here/audio-mix.py" ratio "$work/quiet.wav" "$sounds/music.wav" "$work/second.wav" 0.5
check quiet-music-volume $? "see above"

cp "$profile" "$work/damaged"
printf '\x5a' | dd of="$work/damaged" bs=1 seek=40 conv=notrunc 2>/dev/null
cmp -s "$profile" "$work/damaged"
test $? -eq 1
check flipped $? "the byte at 40 was already 0x5a"
cp "$work/damaged" "$profile"
run third 30
grep -qF "ProfileManager: the profile $profile is unreadable (checksum mismatch); a new profile starts, the old file is kept as $profile.1" \
    "$work/third"
check third-damaged-line $? "$(grep ProfileManager "$work/third")"
cmp -s "$work/damaged" "$profile.1"
check third-kept $? "the damaged file was not kept as $profile.1"
run fourth 30
grep -qxF "ProfileManager: the profile in $documents/Local/ is loaded: 200 coins, 0 of 28 achievements, flags 0" \
    "$work/fourth"
check fourth-default $? "$(grep ProfileManager "$work/fourth")"

finish vexil-profile
