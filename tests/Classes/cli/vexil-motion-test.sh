#!/usr/bin/env bash
# The motion camera of the shipped game in the headless player, worked as a
# player works it: the first turn played through the tutorial (the same
# taps as the play test, tower seed 1), a tap on empty sky that lets the
# selected block go, then a tap on the heads-up display's motion switch
# (bottom right). With a device that gives its attitude (the replay's
# attitude lines) the switch turns on (its orange sprite), and a turn of the
# device by 60 degrees about its z axis turns the view: the frame differs
# from the same run without the turn. Without attitude lines the device has
# no device motion: the switch is not drawn and the tap changes nothing.
# Start-up names the services this system does not have, once each, and
# warns of no missing native module.
# Usage: vexil-motion-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$1"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

sky=140,189,237
switch_on=240,120,60

{ tutorial_turn; cat <<'TAPS'; } >"$work/taps"
580 touch down 0 30 300
581 touch up 0 30 300
600 touch down 0 295 455
602 touch up 0 295 455
TAPS
{ echo '1 attitude 0 0 0 1'; cat "$work/taps"; echo '640 attitude 0 0 0.5 0.8660254'; } >"$work/turn.replay"
{ echo '1 attitude 0 0 0 1'; cat "$work/taps"; } >"$work/still.replay"
cp "$work/taps" "$work/none.replay"

play() { # name
    local name="$1"
    mkdir -p "$work/$name.home"
    share_driver_shaders "$work/$name.home/cache"
    XDG_DATA_HOME="$work/$name.home/data" XDG_CONFIG_HOME="$work/$name.home/config" \
        XDG_CACHE_HOME="$work/$name.home/cache" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --seed 1 --resolution 320x480 --quit-after 760 --screenshot "$work/$name.png" \
        --input-replay "$work/$name.replay" >"$work/$name" 2>&1 </dev/null
    echo $? >"$work/$name.status"
}
play turn &
play still &
play none &
wait
for run in turn still none; do
    test "$(cat "$work/$run.status")" = 0 && ! grep -q 'Exception' "$work/$run"
    check "$run-run" $? "exit $(cat "$work/$run.status"): $(grep -A3 Exception "$work/$run" | head -8; tail -5 "$work/$run")"
done

# The switch is on where the device gives its attitude, absent where not.
"$frame_check" region "$work/still.png" 40 285,445,20,20="$switch_on"
check switch-on $? "the motion switch is not on after its tap"
"$frame_check" region "$work/none.png" 40 285,445,20,20="$sky"
check switch-absent $? "without device motion the switch is drawn"

# The device's turn turns the view over the tower.
"$frame_check" differ "$work/turn.png" "$work/still.png" 0,60,320,360\>10
check view-turns $? "the view did not follow the device's turn"

# Start-up: every native module is there (no warning of a missing one), and
# each service this system does not have says so once.
! grep -q "no analytics module" "$work/turn"
check analytics-module $? "$(grep 'analytics' "$work/turn")"
for service in "Game centre"; do
    test "$(grep -c "^$service: no service on this system" "$work/turn")" = 1
    check "absent-$service" $? "$(grep -i 'no service' "$work/turn")"
done
test "$(grep -c "^Social network: no graph host in the settings" "$work/turn")" = 1
check absent-social-network $? "$(grep -i 'social network' "$work/turn")"
test "$(grep -c "^Contacts and mail: no address book (no contacts_file setting), no mail (no mail_outbox setting)$" "$work/turn")" = 1
check contacts-announced $? "$(grep -i 'contacts' "$work/turn")"
