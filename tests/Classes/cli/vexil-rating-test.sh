#!/usr/bin/env bash
# The rating prompt of the shipped game, headless at 320 x 480, by the
# player's own replayed taps: a player with five games played (the profile
# made by a short run of the observer's level) comes to the front end and
# the prompt asks, drawn over the menu with its two buttons. A tap on its
# drawn "Sure" keeps 5 in "RankQuestion" and gives 50 coins, which the next
# run loads, and the next visit asks no more. A tap on "No Thanks" gives
# nothing and counts the prompt as shown once.
# Usage: vexil-rating-test.sh VEXIL FRAME_CHECK DATA_FOLDER OBSERVER_DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
observer_data="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

: >"$work/none.replay"
export XDG_DATA_HOME="$work/seasoned/data"
documents="$XDG_DATA_HOME/vexil/Documents"
VEXIL_PLAYED_GAMES=5 "$vexil" --data "$observer_data" --headless --draw-screenshots-only --fixed-fps 60 \
    --quit-after 30 --input-replay "$work/none.replay" --resolution 64x64 >"$work/seasoned.out" 2>&1 </dev/null
check seasoned-profile $? "$(tail -5 "$work/seasoned.out")"
cp -a "$work/seasoned" "$work/seasoned-kept"

run() { # name frames replay [player options...]: a run of the shipped game on the seasoned player's folders as they are
    local name="$1" frames="$2" replay="$3"
    shift 3
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$frames" \
        --input-replay "$replay" --screenshot "$work/$name.png" "$@" >"$work/$name" 2>&1 </dev/null
    local status=$?
    test $status = 0 && ! grep -q Exception "$work/$name"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name"; tail -5 "$work/$name")"
}
fresh() { # the seasoned player's folders as the observer left them
    rm -rf "$work/seasoned"
    cp -a "$work/seasoned-kept" "$work/seasoned"
}
coins() { # name: the coins that run loaded
    sed -n 's/^ProfileManager: the profile in .* is loaded: \([0-9]*\) coins.*/\1/p' "$work/$1"
}
asked() { # name: the lines of the prompt in that run's output
    grep -c '^Alert: .*rate Vexil' "$work/$1"
}
kept() { # the number "RankQuestion" keeps
    sed -n 's/^\t\t<integer>\([0-9]*\)<\/integer>$/\1/p' "$documents/RankQuestion" 2>/dev/null | head -1
}

tap() { printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"; }

# At the front end the prompt asks with the game's texts, its box and
# buttons drawn over the menu in the skin's panels: the dark "No Thanks"
# left, the blue "Sure" right (frame 40, before the tap that answers it).
# "Sure" tapped (frame 41): 5 kept, 50 coins given once.
fresh
tap 41 228 276 >"$work/sure.replay"
run sure 71 "$work/sure.replay" --screenshot-at "40:$work/asked.png"
grep -qxF 'Alert: "" "Would you like to rate Vexil and be rewarded with 50 Arcade Coins?" [No Thanks] [Sure]' \
    "$work/sure"
check prompt-texts $? "$(grep '^Alert' "$work/sure")"
buttons="36,262,110,4=41,41,42 36,288,110,4=41,41,42 172,262,110,4=70,70,130 172,288,110,4=70,70,130"
# shellcheck disable=SC2086
"$frame_check" region "$work/asked.png" 8 $buttons >/dev/null
# shellcheck disable=SC2086
check prompt-drawn $? "$("$frame_check" region "$work/asked.png" 8 $buttons 2>&1 | grep FAILED | head -4)"
test "$(kept)" = 5
check sure-kept-5 $? "RankQuestion keeps '$(kept)'"
run sure-again 40 "$work/none.replay"
test "$(coins sure)" = 200 && test "$(coins sure-again)" = 250
check sure-coins $? "coins $(coins sure) before the tap and $(coins sure-again) after it, not 200 and 250"
test "$(asked sure-again)" = 0
check asked-once $? "the prompt asked again: $(grep '^Alert' "$work/sure-again")"

# "No Thanks" tapped (40): no coins, the prompt counted as shown once.
fresh
tap 40 92 276 >"$work/no.replay"
run no 70 "$work/no.replay"
run no-next 40 "$work/none.replay"
test "$(kept)" = 1 && test "$(coins no-next)" = 200 && test "$(asked no-next)" = 0
check no-thanks $? "RankQuestion keeps '$(kept)', coins $(coins no-next), asked $(asked no-next)"

finish vexil-rating
