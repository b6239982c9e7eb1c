#!/usr/bin/env bash
# Hurried and doubled input through the shipped game (headless, 320 x 480,
# replayed touches and keys, one profile for the whole table): for each of
# the main menu's screens, its button tapped twice in a row, a third tap
# while the screen slides in, Escape, then the back button at the bottom
# left twice; then a game paused, resumed and quit by doubled taps and
# Escape, one case after the other in one run. Each case must end on the
# main menu (nothing holds the input), the run without an exception, and a
# last run loads the profile the table left. A
# double tap on the welcome notice's OK stays on the main menu.
# Then the results screen at the end of a target game, a two-player game
# and a tower game, hurried the same way.
# Usage: vexil-bad-input-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

xdg="$work/xdg"
# Only the frames written as pictures are drawn: nothing here waits on the
# clock, and the checks read those pictures and the output alone.
run() { run_shipped "$1" "$xdg" "$2" "$3" --draw-screenshots-only "${@:4}"; } # name frames replay [player options...]

# The table is one run on one profile: the welcome notice closed and the
# main menu as the table's cases must end on it (frame 200), then each case
# from the main menu in 600 frames of its own, then the game in 900: each
# part starts where the one before it was checked to end.
{ tap 100 160 272; } >"$work/table.replay"
shots=(--screenshot-at "200:$work/menu.png")
at=200
# move FRAMES: the replay lines read from standard input with their frames
# moved on by FRAMES.
move() { awk -v o="$1" '/^[0-9]/ { $1 += o } { print }'; }

# name:x,y of the main menu's button[:x,y of the screen's question's
# answer, tapped after Escape: the account screen asks whether to take the
# social network's name, and its question holds the screen until answered]
menu_cases=(settings:155,448 tower:218,228 target:131,279 scores:95,388 two-players:228,325 online:142,171:80,272)
for case in "${menu_cases[@]}"; do
    IFS=: read -r name button answer <<<"$case"
    IFS=, read -r x y <<<"$button"
    { tap 60 "$x" "$y"; tap 63 "$x" "$y"; tap 70 "$x" "$y"; escape 200
      [ -n "$answer" ] && tap 250 "${answer%,*}" "${answer#*,}"
      tap 300 28 455; tap 303 28 455; tap 420 28 455; } | move "$at" >>"$work/table.replay"
    at=$((at + 600))
    shots+=(--screenshot-at "$at:$work/$name.png")
done

# In play, on the same profile (the first game's tutorial stands): the
# tower game's button and its setup screen's play tapped twice, the
# splash's touch twice; the pause button twice, Escape over the panel
# (which resumes); the pause button twice again, its resume twice; Escape
# in play (the panel again), then its quit twice: the run ends on the main
# menu.
{ tap 60 218 228; tap 63 218 228; tap 150 266 447; tap 153 266 447; tap 340 160 240; tap 343 160 240
  tap 450 300 20; tap 453 300 20; escape 480; tap 500 300 20; tap 503 300 20; tap 540 160 128; tap 543 160 128
  escape 600; tap 660 160 268; tap 663 160 268; } | move "$at" >>"$work/table.replay"
for shot in 470:paused 490:escaped 520:paused-again 570:resumed; do
    shots+=(--screenshot-at "$((at + ${shot%%:*})):$work/in-play-${shot#*:}.png")
done
at=$((at + 900))
run table "$at" "$work/table.replay" "${shots[@]}" --screenshot "$work/in-play.png"

for case in "${menu_cases[@]}"; do
    name="${case%%:*}"
    "$frame_check" differ "$work/menu.png" "$work/$name.png" "80,15,165,110<8" "60,140,240,200<8" \
        >"$work/$name.differ" 2>&1
    check_said "$name-back-on-menu" $? "" "$work/$name.differ"
done
for shot in paused paused-again; do
    "$frame_check" pixels "$work/in-play-$shot.png" 24 140,128=94,167,74 >"$work/in-play-$shot" 2>&1
    check_said "in-play-$shot" $? "" "$work/in-play-$shot"
done
for shot in escaped resumed; do
    "$frame_check" differ "$work/in-play-paused.png" "$work/in-play-$shot.png" "120,110,80,36>20" \
        >"$work/in-play-$shot" 2>&1
    check_said "in-play-$shot" $? "" "$work/in-play-$shot"
done
"$frame_check" differ "$work/menu.png" "$work/in-play.png" "80,15,165,110<8" "60,140,240,200<8" \
    >"$work/in-play.differ" 2>&1
check_said in-play-back-on-menu $? "" "$work/in-play.differ"

# A double tap on the welcome notice's OK, on a fresh profile (the target
# button lies under the OK): the second tap belongs to the notice too, and
# the run ends on the main menu, no setup screen opened.
{ tap 100 160 272; tap 103 160 272; } >"$work/double-ok.replay"
run_shipped double-ok "$work/double-ok" 200 "$work/double-ok.replay" --draw-screenshots-only \
    --screenshot "$work/double-ok.png"
"$frame_check" differ "$work/menu.png" "$work/double-ok.png" "80,15,165,110<8" "60,140,240,200<8" \
    >"$work/double-ok.differ" 2>&1
check_said double-ok-stays-on-menu $? "" "$work/double-ok.differ"

: >"$work/none.replay"
run reload 60 "$work/none.replay"
# (The profile's lines are looked for only when it did not load.)
if grep -q "ProfileManager: the profile in .* is loaded" "$work/reload.out"; then
    check profile-whole 0 ""
else
    check profile-whole 1 "$(grep -i profile "$work/reload.out" | head -3)"
fi

# The results screen at a game's end, each on a fresh profile: a target
# game played to a record (the welcome's OK, the target button, the setup
# screen's play, the item shop's play, the splash's touch, then aimed
# touches: three pushed targets and a streak) until its clock runs out; the
# camera swings round from frame 8100 and the results stand by 8280, exit
# (left) and retry (right) at y 316. Taps on both buttons' places and the
# middle while the camera swings, Escape over the results, then the
# button tapped twice: exit leads back to the setup screen, whose back
# button (twice) leads to the main menu; retry starts a new game, paused by
# its button and quit (twice) to the main menu. Each run ends on the main
# menu and leaves a profile that loads.
{ tap 100 160 272; tap 120 119 270; tap 200 266 447; tap 300 266 447; tap 335 4 240
  finger=1
  for touch in 375:376:227.78:323.72 403:405:208.55:259.64 480:481:159.34:56.59 541:542:230.72:341.86 \
      570:572:208.06:259.63 645:646:157.62:56.90 700:701:206.40:268.95 714:716:206.73:259.41 782:783:163.33:58.90; do
      IFS=: read -r down up x y <<<"$touch"
      printf '%d touch down %d %s %s\n%d touch up %d %s %s\n' "$down" "$finger" "$x" "$y" "$up" "$finger" "$x" "$y"
      finger=$((finger + 1))
  done
  tap 8180 90 316; tap 8200 180 316; tap 8220 160 240; escape 8300; } >"$work/record.replay"
# The two-player game's end, on a fresh profile: the welcome's OK, Two
# players, play, the splash's touch, the first name tapped away; Player 1
# takes the middle block of the third layer from the top (its end on the
# right face, framed where the push taps) and drops it on top; Player 2's
# name tapped away, the layer's right side block pushed out: the layers
# above tip off the one block left and the tower falls. The camera swings
# round from frame 1100 and the results (the winner named) stand by 1330,
# exit and retry at y 316.
{ tap 100 160 272; tap 130 228 325; tap 210 266 447; tap 300 4 240; tap 360 160 240
  tap 480 216 80; tap 575 207 259; tap 660 160 60
  tap 920 160 240; tap 960 236 208; tap 1020 207 259
  tap 1100 90 316; tap 1150 180 316; tap 1200 160 240; escape 1380; } >"$work/duel.replay"

# The tower game's end, on a fresh profile: the way into play and the
# tutorial's turn (as the profile's test plays them), the block the
# tutorial's last step selected let go by a tap on the sky; then the
# middle block of the third layer from the top taken and dropped on top,
# and the layer's right side block pushed out: the tower tips and the
# results (the tower's height, no panel) stand by frame 2010, exit and
# retry at y 236. Its exit leads to the main menu itself, where the
# welcome notice now waits (the taps meant for a setup screen's back
# button meet it).
tutorial_turn | shipped_replay /dev/stdin "$work/tower-end.replay"
{ tap 780 300 130; tap 840 210 222; tap 930 207 259; tap 1310 160 62
  tap 1620 224 203; tap 1680 207 259
  tap 1850 90 236; tap 1900 180 236; tap 1950 160 240; escape 2060; } >>"$work/tower-end.replay"

# name:replay of the game to its results, Escape included:frame by which
# Escape has been taken:x of the button:y of the buttons:x,y of what comes
# after (the setup screen's back button after exit, the new game's pause
# button after retry):y of the pause panel's resume and quit (after retry,
# the two-player panel's are closer):welcome when the welcome notice still
# waits over the main menu (the tower game was entered before it came), its
# OK tapped at the end.
for case in results-exit:record:8340:90:316:28,455 results-retry:record:8340:180:316:300,20:128,268 \
    duel-exit:duel:1420:90:316:28,455 duel-retry:duel:1420:180:316:300,20:148,258 \
    tower-exit:tower-end:2100:90:236:28,455::welcome tower-retry:tower-end:2100:180:236:300,20:128,268:welcome; do
    IFS=: read -r name game shown x y after panel welcome <<<"$case"
    xdg="$work/$name"
    share_driver_shaders "$xdg/cache"
    { cat "$work/$game.replay"; tap $((shown + 20)) "$x" "$y"; tap $((shown + 23)) "$x" "$y"
      tap $((shown + 260)) "${after%,*}" "${after#*,}"; tap $((shown + 263)) "${after%,*}" "${after#*,}"
      [ -n "$panel" ] && { tap $((shown + 360)) 160 "${panel#*,}"; tap $((shown + 363)) 160 "${panel#*,}"; }
      [ -n "$welcome" ] && tap $((shown + 560)) 160 272; } >"$work/$name.replay"
    run "$name" $((shown + 860)) "$work/$name.replay" \
        --screenshot-at "$shown:$work/$name-results.png" --screenshot-at "$((shown + 320)):$work/$name-after.png" \
        --screenshot "$work/$name.png"
    # The results with their two buttons after the taps and Escape.
    "$frame_check" pixels "$work/$name-results.png" 24 "72,$((y + 4))=198,86,63" "164,$((y + 4))=90,163,71" \
        >"$work/$name-shown" 2>&1
    check_said "$name-shown" $? "" "$work/$name-shown"
    # The framed panel of a record or a winner: its inset under the panel's
    # top edge, where the caption stands, and the sky alone above it (no
    # empty panel hanging at the top over the caption).
    if [ "$game" != tower-end ]; then
        "$frame_check" region "$work/$name-results.png" 24 "20,20,280,90=140,189,237" "55,162,20,8=254,243,218" \
            >"$work/$name-panel" 2>&1
        check_said "$name-panel-placed" $? "" "$work/$name-panel"
    fi
    "$frame_check" differ "$work/menu.png" "$work/$name.png" "80,15,165,110<8" "60,140,240,200<8" \
        >"$work/$name.differ" 2>&1
    check_said "$name-back-on-menu" $? "" "$work/$name.differ"
    run "$name-reload" 60 "$work/none.replay"
    if grep -q "ProfileManager: the profile in .* is loaded" "$work/$name-reload.out"; then
        check "$name-profile-whole" 0 ""
    else
        check "$name-profile-whole" 1 "$(grep -i profile "$work/$name-reload.out" | head -3)"
    fi
    # The new game that retry started is paused by its button: the panel's
    # resume button shows.
    if [ -n "$panel" ]; then
        "$frame_check" pixels "$work/$name-after.png" 24 "140,${panel%,*}=94,167,74" >"$work/$name-paused" 2>&1
        check_said "$name-plays" $? "" "$work/$name-paused"
    fi
done

finish vexil-bad-input
