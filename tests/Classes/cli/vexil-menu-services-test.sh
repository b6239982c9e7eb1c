#!/usr/bin/env bash
# The main menu's services in the headless player: a link that opened the
# game with a coin gift shows the reward box over the menu, and a tap on its
# OK adds the coins to the profile (the next run loads them); without the
# tap, or with a gift out of bounds, the coins stay as they were. A payload
# dropped into the push inbox shows its notice, but not over the reward box.
# Usage: vexil-menu-services-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # name xdg quit-after replay [link]
    local name="$1" xdg="$2" quit="$3" replay="$4" link="${5:-}"
    local extra=()
    [ -n "$link" ] && extra=(--open-url "$link")
    XDG_DATA_HOME="$xdg" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after "$quit" --input-replay "$replay" "${extra[@]}" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-clean" $? "$(grep -B1 -A6 'Exception' "$work/$name" | head -16)"
}

next_run() { # name xdg: a short run on that profile, which tells its coins
    run "$1-next" "$2" 30 "$work/none.replay"
}

coins_loaded() { # name: the coins that run loaded
    sed -n 's/^ProfileManager: the profile in .* is loaded: \([0-9]*\) coins.*/\1/p' "$work/$1-next"
}

# The reward box's OK (where the front end's one-button boxes have it), tapped
# once the menu and its box have come in.
printf '100 touch down 0 160 272\n101 touch up 0 160 272\n' >"$work/ok.replay"
: >"$work/none.replay"

run gift "$work/xdg-gift" 140 "$work/ok.replay" "vexil://giftcoins/250"
next_run gift "$work/xdg-gift"
got=$(coins_loaded gift)
test "$got" = 450
check gift-added-by-tap $? "the profile has ${got:-no} coins after the gift of 250 was taken, not 450"

run untapped "$work/xdg-untapped" 140 "$work/none.replay" "vexil://giftcoins/250"
next_run untapped "$work/xdg-untapped"
got=$(coins_loaded untapped)
test "${got:-200}" = 200
check gift-waits-for-tap $? "the profile has $got coins with the reward box never answered"

run bounded "$work/xdg-bounded" 140 "$work/ok.replay" "vexil://giftcoins/10000"
next_run bounded "$work/xdg-bounded"
got=$(coins_loaded bounded)
test "${got:-200}" = 200
check gift-bounded $? "a gift of 10000 by link left $got coins"

inbox_run() { # name replay [link]: a coin-gift payload waiting in a fresh player's push inbox
    local xdg="$work/xdg-$1"
    mkdir -p "$xdg/vexil/Documents/PushInbox"
    printf '{"aps":{"alert":"Coins for you"},"customval":"vexil-coins\\n40"}' \
        >"$xdg/vexil/Documents/PushInbox/1.json"
    run "$1" "$xdg" 140 "$2" "${3:-}"
}

# Nothing over the menu: the notice shows.
inbox_run push "$work/none.replay"
grep -qxF 'Alert: "" "Coins for you" [Close] [View]' "$work/push"
check push-notice-shown $? "$(grep -i 'alert\|push' "$work/push" | head -5)"
# The reward box of a link is never answered: no notice over it.
inbox_run push-under-box "$work/none.replay" "vexil://giftcoins/250"
! grep -q '^Alert: ' "$work/push-under-box"
check push-notice-waits-for-box $? "$(grep '^Alert: ' "$work/push-under-box")"

finish vexil-menu-services
