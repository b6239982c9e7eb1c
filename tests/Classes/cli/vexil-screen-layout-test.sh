#!/usr/bin/env bash
# The front end's screens keep their texts and rows inside their panels, at
# 320 x 480 and at 640 x 960, headless, by the player's own replayed taps on
# the shipped data, on pixels. One table: the screens are reached one after
# another in one run a size from a fresh profile (the welcome notice's OK
# first), each drawn at a frame once its parts have come in, and checked
# at places where a part spilling out of
# its box shows: a row's border with no text over it, a panel's body under
# the rows it holds, a switch's thumb at the end that shows its state, a
# page's caption with no rule across it, a box's message clear of its
# buttons. A screen that stands still is drawn from a copy of itself: the
# same pixels with fewer draws.
# Usage: vexil-screen-layout-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
keep="${VEXIL_KEEP_SHOTS:-}"
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

panel=237,228,202
# One visit a size, from a fresh profile, by taps (320 x 480 units) and
# one drag: the welcome notice's OK; Settings, its pages one by one, each
# left by the back button at the bottom left (Names' Log out asks first,
# answered No); the target game's setup and play (the shop), back twice;
# the leaderboard's corner button (the achievements), scrolled to their
# end by a drag up the screen, back twice; Online last: with no account,
# the online account screen asks whether to take the social network's name
# (a box with two buttons). Each screen is drawn at a frame once its parts
# have come in; nothing a screen shows depends on those visited before it.
tap() { # frame x y
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
}
back() { tap "$1" 28 455; }
visit() {
    tap 100 160 272
    tap 120 155 448
    tap 200 160 137 # Sound
    back 280
    tap 360 160 182 # Online & privacy
    back 440
    tap 520 160 227 # Names
    tap 600 110 310 # Log out
    tap 720 80 272
    back 760
    back 840
    tap 920 119 270
    tap 1000 266 447
    back 1100
    back 1180
    tap 1260 95 388
    tap 1360 288 428
    printf '1460 touch down 0 160 400\n'
    for i in $(seq 1 15); do printf '%d touch move 0 160 %d\n' $((1460 + i)) $((400 - i * 20)); done
    printf '1476 touch up 0 160 100\n'
    back 1580
    back 1660
    tap 1740 140 171 # Online
}
last=2020

# name | frame of its picture | boxes at 320 x 480 (X,Y,W,H=R,G,B; doubled at
# 640 x 960), tolerance 36:
# - shop: the second row's top border is whole (no item name crosses it);
#   the panel's body shows below the fourth row (it holds all four).
# - sound: no rule crosses the "Effects" and "Music" captions' lines.
# - privacy: both switches (on in a fresh profile) have their thumbs at the
#   right end, the green half shown; the panel's body reaches under the
#   social network's row; the "Log in" caption stands on the wood of its
#   button, not on the pale panel.
# - names: the panel's body shows under the e-mail field (the field ends
#   inside the panel, above its lower edge); the captions "Your name" and
#   "Your e-mail" stand out from the pale panel: the stem of each one's "Y"
#   is far from the panel's colour (light text there was hard to read).
# - achievements: the panel's body under the last row of icons.
# - alert: the box's message ends above its buttons (the panel's colour
#   between the buttons, under the message's line).
# - signout: a message of two lines ends above the buttons too (the box's
#   colour over the left button, under the second line).
# Screens that stand still are drawn from one copy of themselves: a later
# frame of the same still screen, whole from the copy of the first drawn
# one, shows the same pixels with fewer draws. Name | first | later: the
# settings' main page (its back button in at about frame 186), the shop (in
# by about 1060).
stills=(
    "settings|190|198"
    "shop|1078|1092"
)
cases=(
    "sound|260|140,141,100,3=228,220,195 140,208,100,3=237,228,199"
    "privacy|420|269,186,4,4=235,185,128 269,252,4,4=235,185,128 24,330,4,4=$panel 212,310,4,8=198,132,74"
    "names|580|40,262,180,10=235,225,196 38,159,1,6!$panel 38,214,1,6!$panel"
    "signout|700|45,249,70,6=244,230,202"
    "shop|1078|104,204,96,1=108,101,85 24,398,4,4=226,216,189"
    "achievements|1560|150,393,20,4=$panel"
    "alert|$last|130,242,60,10=246,233,208"
)

for size in 320x480 640x960; do
    w=${size%x*}
    k=$((w / 320))
    visit | awk -v k=$k '$2 == "touch" { $5 *= k; $6 *= k } { print }' >"$work/visit-$w.replay"
    shots=()
    for entry in "${cases[@]}"; do
        IFS='|' read -r name frame _ <<<"$entry"
        shots+=(--screenshot-at "$frame:$work/$name-$w.png")
    done
    for entry in "${stills[@]}"; do
        IFS='|' read -r name first later <<<"$entry"
        # (a case's picture of the same frame is that one)
        [[ " ${cases[*]}" == *" $name|$first|"* ]] || shots+=(--screenshot-at "$first:$work/$name-$w.png")
        shots+=(--screenshot-at "$later:$work/$name-$w-later.png")
    done
    share_driver_shaders "$work/visit-$w/cache"
    XDG_DATA_HOME="$work/visit-$w/data" XDG_CACHE_HOME="$work/visit-$w/cache" "$vexil" --data "$data" \
        --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution "$size" \
        --quit-after "$last" --input-replay "$work/visit-$w.replay" "${shots[@]}" \
        --frame-times "$work/visit-$w.frames" >"$work/visit-$w.out" 2>&1 </dev/null
    status=$?
    test $status = 0 && grep -q "^Ran $last frames" "$work/visit-$w.out" && ! grep -q Exception "$work/visit-$w.out"
    check "visit-$w-run" $? "exit $status: $(tail -5 "$work/visit-$w.out")"
    for entry in "${cases[@]}"; do
        IFS='|' read -r name frame boxes <<<"$entry"
        shot="$work/$name-$w.png"
        test -s "$shot"
        check "$name-$w-drawn" $? "no picture of frame $frame"
        scaled=()
        for box in $boxes; do
            rect="${box%%[=!]*}"
            IFS=',' read -r x y bw bh <<<"$rect"
            scaled+=("$((x * k)),$((y * k)),$((bw * k)),$((bh * k))${box#"$rect"}")
        done
        "$frame_check" region "$shot" 36 "${scaled[@]}" >/dev/null
        check "$name-$w" $? "$("$frame_check" region "$shot" 36 "${scaled[@]}" 2>&1 | head -3)"
    done
    draws() { awk -v f="$1" '$1 == f { print $3 }' "$work/visit-$w.frames"; }
    for entry in "${stills[@]}"; do
        IFS='|' read -r name first later <<<"$entry"
        test -n "$(draws "$first")" && test -n "$(draws "$later")" && test "$(draws "$later")" -lt "$(draws "$first")"
        check "$name-$w-from-copy" $? "frame $later took $(draws "$later") draws, frame $first $(draws "$first")"
        cmp -s "$work/$name-$w.png" "$work/$name-$w-later.png"
        check "$name-$w-same-pixels" $? "frame $later, drawn from the copy, differs from frame $first"
    done
done

[ -n "$keep" ] && cp "$work"/*.png "$keep"/
finish vexil-screen-layout
