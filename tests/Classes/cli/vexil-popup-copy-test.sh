#!/usr/bin/env bash
# The connecting notice over the main menu of the shipped game, headless, by
# the player's own taps (the welcome notice's OK, then the online button),
# at 320 x 480 and 640 x 960. Once the menu has stood still for a few frames
# it is copied, dimmed, while it idles; under the notice, frames draw that
# one copy in place of the background, the menu and the dimming. Two runs a
# size, drawing only the frames they look at:
# - "idle" draws one of the menu's idle frames, the notice's first frame and
#   a later one (the waiting icon has not stepped yet): at 320 x 480 the
#   first is already drawn from the idle copy (as few draws as the later
#   one). At 640 x 960 a push notification arrives in the frame of the tap,
#   after the idle copy was taken, and puts its badge number on the menu:
#   the first frame must draw every layer again (more draws than the later
#   one, which comes from a copy of it).
# - "undrawn" draws no frame before the later one, so nothing could be
#   copied while the menu idled: that frame draws every layer and is copied,
#   and the frame after it is drawn from the copy, with fewer draws.
# Every frame of the notice shows the same pixels: the idle run's first and
# later frames those of the frame that draws every layer.
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

# The notice shows from the frame after the online button's tap (frame 300)
# and its waiting icon steps a little later: frames 301 to 311 show the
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
        --quit-after $((later + 2)) --input-replay "$work/notice-$size.replay" "${at[@]}" \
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
    ran_well "$name" $((later + 2)) $?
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
    run "idle-$w" "$size" $push $idle $first $later
    run "undrawn-$w" "$size" $push $later $((later + 1))

    test -n "$(draws undrawn-$w $later)" && test "$(draws undrawn-$w $((later + 1)))" -lt "$(draws undrawn-$w $later)"
    check "notice-$w-from-copy" $? \
        "frame $((later + 1)) took $(draws undrawn-$w $((later + 1))) draws, the first drawn $(draws undrawn-$w $later)"
    same "notice-$w-copy-pixels" "$work/undrawn-$w-$later.png" "$work/undrawn-$w-$((later + 1)).png" \
        "the frame drawn from the copy differs from the frame that was copied"
    same "notice-$w-first-pixels" "$work/idle-$w-$first.png" "$work/undrawn-$w-$later.png" \
        "the notice's first frame differs from a frame that draws every layer"
    same "notice-$w-later-pixels" "$work/idle-$w-$later.png" "$work/undrawn-$w-$later.png" \
        "a later frame of the notice differs from a frame that draws every layer"
    if [ $push = none ]; then
        test -n "$(draws idle-$w $first)" && test "$(draws idle-$w $first)" = "$(draws undrawn-$w $((later + 1)))"
        check "notice-$w-first-from-idle-copy" $? \
            "the notice's first frame took $(draws idle-$w $first) draws, one from the copy $(draws undrawn-$w $((later + 1)))"
    else
        test -n "$(draws idle-$w $first)" && test "$(draws idle-$w $first)" -gt "$(draws idle-$w $later)"
        check "notice-$w-key-change" $? \
            "after the badge came, the notice's first frame took $(draws idle-$w $first) draws, a later one $(draws idle-$w $later)"
    fi
done

finish vexil-popup-copy
