#!/usr/bin/env bash
# The front end's screens keep their texts and rows inside their panels, at
# 320 x 480 and at 640 x 960, headless, by the player's own replayed taps on
# the shipped data, on pixels. One table: each screen is reached from a
# fresh profile (the welcome notice's OK first), drawn at a frame once its
# parts have come in, and checked at places where a part spilling out of
# its box shows: a row's border with no text over it, a panel's body under
# the rows it holds, a switch's thumb at the end that shows its state, a
# page's caption with no rule across it, a box's message clear of its
# buttons.
# Usage: vexil-screen-layout-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
keep="${VEXIL_KEEP_SHOTS:-}"
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

panel=237,228,202
# The welcome notice's OK, then the main menu's buttons (320 x 480 units).
welcome="100 touch down 0 160 272
101 touch up 0 160 272"
tap() { # frame x y
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
}
settings_page() { # entry y
    printf '%s\n' "$welcome"
    tap 120 155 448
    tap 200 160 "$1"
}
shop() { # the tower game's setup, then the target game's play: the shop
    printf '%s\n' "$welcome"
    tap 120 119 270
    tap 200 266 447
}
sound() { settings_page 137; }
# The main menu's online button: with no account, the online account screen
# asks whether to take the social network's name (a box with two buttons).
alert() {
    printf '%s\n' "$welcome"
    tap 120 140 171
}
privacy() { settings_page 182; }
names() { settings_page 227; }
# Settings > Names > Log out: the box asking to sign out has two lines of
# text over its two buttons.
signout() {
    names
    tap 300 110 310
}
# The achievements (the leaderboard's corner button), scrolled to their end
# by a drag up the screen.
achievements() {
    printf '%s\n' "$welcome"
    tap 120 95 388
    tap 220 288 428
    printf '320 touch down 0 160 400\n'
    for i in $(seq 1 15); do printf '%d touch move 0 160 %d\n' $((320 + i)) $((400 - i * 20)); done
    printf '336 touch up 0 160 100\n'
}

# name (its replay's function) | frames | boxes at 320 x 480 (X,Y,W,H=R,G,B; doubled at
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
cases=(
    "shop|278|104,204,96,1=108,101,85 24,398,4,4=226,216,189"
    "sound|260|140,141,100,3=228,220,195 140,208,100,3=237,228,199"
    "privacy|260|269,186,4,4=235,185,128 269,252,4,4=235,185,128 24,330,4,4=$panel 212,310,4,8=198,132,74"
    "names|260|40,262,180,10=235,225,196 38,159,1,6!$panel 38,214,1,6!$panel"
    "achievements|420|150,393,20,4=$panel"
    "alert|400|130,242,60,10=246,233,208"
    "signout|400|45,249,70,6=244,230,202"
)

for size in 320x480 640x960; do
    w=${size%x*}
    k=$((w / 320))
    for entry in "${cases[@]}"; do
        IFS='|' read -r name frames boxes <<<"$entry"
        shot="$work/$name-$w.png"
        "$name" | awk -v k=$k '$2 == "touch" { $5 *= k; $6 *= k } { print }' >"$work/$name-$w.replay"
        XDG_DATA_HOME="$work/$name-$w/data" XDG_CACHE_HOME="$work/$name-$w/cache" "$vexil" --data "$data" \
            --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution "$size" \
            --quit-after "$frames" --input-replay "$work/$name-$w.replay" --screenshot "$shot" \
            >"$work/$name-$w.out" 2>&1 </dev/null
        status=$?
        test $status = 0 && grep -q "^Ran $frames frames" "$work/$name-$w.out" && ! grep -q Exception "$work/$name-$w.out"
        check "$name-$w-run" $? "exit $status: $(tail -5 "$work/$name-$w.out")"
        scaled=()
        for box in $boxes; do
            rect="${box%%[=!]*}"
            IFS=',' read -r x y bw bh <<<"$rect"
            scaled+=("$((x * k)),$((y * k)),$((bw * k)),$((bh * k))${box#"$rect"}")
        done
        "$frame_check" region "$shot" 36 "${scaled[@]}" >/dev/null
        check "$name-$w" $? "$("$frame_check" region "$shot" 36 "${scaled[@]}" 2>&1 | head -3)"
    done
done

[ -n "$keep" ] && cp "$work"/*.png "$keep"/
finish vexil-screen-layout
