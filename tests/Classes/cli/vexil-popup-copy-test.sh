#!/usr/bin/env bash
# The connecting notice over the main menu of the shipped game, headless, by
# the player's own taps (the welcome notice's OK, then the online button),
# at 320 x 480 and 640 x 960. The notice's first frame draws the background,
# the menu and the dimming under it; once the menu stands still, later
# frames draw them from one copy of that frame: every pixel the same as the
# first frame's (the waiting icon has not stepped yet), with fewer draws.
# A run that draws only the later frame (the notice's first frame left
# undrawn, so nothing could be copied from it) shows the same pixels too.
# Usage: vexil-popup-copy-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

# The notice shows from the frame after the online button's tap (frame 300)
# and its waiting icon steps a little later: frames 301 and 310 show the same.
first=301 later=310
for size in 320x480 640x960; do
    w=${size%x*} k=$((${size%x*} / 320))
    { tap 100 $((160 * k)) $((272 * k)); tap 300 $((140 * k)) $((171 * k)); } >"$work/notice-$w.replay"
    home="$work/home-$w"
    share_driver_shaders "$home/cache"
    for run in both later; do
        at=(--screenshot-at "$later:$work/$run-$w-later.png")
        [ $run = both ] && at+=(--screenshot-at "$first:$work/$run-$w-first.png")
        rm -rf "$home/config" "$home/data"
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
            "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution "$size" \
            --quit-after $((later + 1)) --input-replay "$work/notice-$w.replay" "${at[@]}" \
            --frame-times "$work/$run-$w.frames" >"$work/$run-$w.out" 2>&1 </dev/null
        ran_well "$run-$w" $((later + 1)) $?
    done
    draws() { awk -v f="$1" '$1 == f { print $3 }' "$work/both-$w.frames"; }
    test -n "$(draws $first)" && test "$(draws $later)" -lt "$(draws $first)"
    check "notice-$w-from-copy" $? "frame $later took $(draws $later) draws, the notice's first $(draws $first)"
    cmp -s "$work/both-$w-first.png" "$work/both-$w-later.png"
    check "notice-$w-same-pixels" $? "frame $later, drawn from the copy, differs from the notice's first frame"
    cmp -s "$work/both-$w-first.png" "$work/later-$w-later.png"
    check "notice-$w-undrawn-first" $? "with the notice's first frame undrawn, frame $later differs from it"
done

finish vexil-popup-copy
