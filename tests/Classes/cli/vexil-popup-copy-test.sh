#!/usr/bin/env bash
# The connecting notice over the main menu of the shipped game, headless, by
# the player's own taps (the welcome notice's OK, then the online button),
# at 320 x 480 and 640 x 960. Once the menu has stood still for a few frames
# it is copied, dimmed, while it idles; under the notice, frames draw that
# one copy in place of the background, the menu and the dimming.
# - A run that draws only the notice's first frame and one after it (the
#   idle frames left undrawn, so nothing could be copied while the menu
#   idled) draws every layer in the first and copies it: the later frame
#   shows the same pixels (the waiting icon has not stepped yet) with fewer
#   draws. A run that draws only the later frame shows the same pixels too.
# - A run that draws an idle frame of the menu before the tap: the notice's
#   first frame is already drawn from the copy (as few draws as the later
#   frame) and shows what the frame that draws every layer shows.
# - At 640 x 960 a push notification arrives in the frame of the tap (its
#   badge number drawn on the menu), after the idle copy was taken: the
#   notice's first frame must draw every layer again and show the badge, as
#   the runs without an idle copy do.
# Usage: vexil-popup-copy-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

# The notice shows from the frame after the online button's tap (frame 300)
# and its waiting icon steps a little later: frames 301 and 310 show the
# same. Frame 250 is one of the menu's idle frames.
idle=250 first=301 later=310

# run NAME SIZE PUSH FRAMES...: one run from a fresh profile with the given
# frames drawn (and written as pictures); with PUSH, a notification with a
# badge number is dropped into the game's push inbox while the player stands
# stopped after frame 299 (it is read in the frame that sees it unchanged a
# second time: the tap's frame 301).
run() {
    local name="$1" size="$2" push="$3" frame home="$work/home-$1"
    shift 3
    local at=()
    for frame in "$@"; do at+=(--screenshot-at "$frame:$work/$name-$frame.png"); done
    [ "$push" = push ] && at+=(--stop-at 299)
    rm -rf "$home/config" "$home/data"
    mkdir -p "$home/data/vexil/Documents/PushInbox"
    share_driver_shaders "$home/cache"
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution "$size" \
        --quit-after $((later + 1)) --input-replay "$work/notice-$size.replay" "${at[@]}" \
        --frame-times "$work/$name.frames" >"$work/$name.out" 2>&1 </dev/null &
    local pid=$!
    if [ "$push" = push ]; then
        stopped_itself $pid
        check "$name-stopped" $? "the player did not stop after frame 299"
        printf '{"aps": {"badge": 3}}\n' >"$home/data/vexil/Documents/notice.tmp"
        mv "$home/data/vexil/Documents/notice.tmp" "$home/data/vexil/Documents/PushInbox/notice.json"
        kill -CONT $pid
    fi
    wait $pid
    ran_well "$name" $((later + 1)) $?
}

draws() { awk -v f="$2" '$1 == f { print $3 }' "$work/$1.frames"; }
# same NAME A B MESSAGE: the two pictures are the same, pixel for pixel.
same() {
    cmp -s "$2" "$3"
    check "$1" $? "$4"
}

for size in 320x480 640x960; do
    w=${size%x*} k=$((${size%x*} / 320))
    { tap 100 $((160 * k)) $((272 * k)); tap 300 $((140 * k)) $((171 * k)); } >"$work/notice-$size.replay"
    push=none
    [ "$w" = 640 ] && push=push
    run "both-$w" "$size" $push $first $later
    run "later-$w" "$size" $push $later
    run "idle-$w" "$size" $push $idle $first

    test -n "$(draws both-$w $first)" && test "$(draws both-$w $later)" -lt "$(draws both-$w $first)"
    check "notice-$w-from-copy" $? \
        "frame $later took $(draws both-$w $later) draws, the notice's first $(draws both-$w $first)"
    cmp -s "$work/both-$w-$first.png" "$work/both-$w-$later.png"
    check "notice-$w-same-pixels" $? "frame $later, drawn from the copy, differs from the notice's first frame"
    cmp -s "$work/both-$w-$first.png" "$work/later-$w-$later.png"
    check "notice-$w-undrawn-first" $? "with the notice's first frame undrawn, frame $later differs from it"

    if [ $push = none ]; then
        test "$(draws idle-$w $first)" = "$(draws both-$w $later)"
        check "notice-$w-first-from-idle-copy" $? "with an idle frame drawn, the notice's first frame took" \
            "$(draws idle-$w $first) draws, a frame drawn from the copy $(draws both-$w $later)"
        same "notice-$w-first-from-idle-copy-pixels" "$work/idle-$w-$first.png" "$work/both-$w-$first.png" \
            "the notice's first frame drawn from the idle copy differs from one that draws every layer"
    else
        test "$(draws idle-$w $first)" -gt "$(draws both-$w $later)"
        check "notice-$w-key-change" $? "after the badge came, the notice's first frame took" \
            "$(draws idle-$w $first) draws, as few as a frame drawn from the copy"
        same "notice-$w-key-change-pixels" "$work/idle-$w-$first.png" "$work/both-$w-$first.png" \
            "after the badge came, the notice's first frame differs from one that draws every layer"
    fi
done

finish vexil-popup-copy
