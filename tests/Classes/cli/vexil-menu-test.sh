#!/usr/bin/env bash
# From the main menu into a game and back, headless, by the player's own
# replayed input, on pixels (a run shows each stage of its course): the main menu (its title and
# play buttons), the tower game's setup screen (its pictures, play and back),
# the loading splash and the tower, at 320 x 480 and 768 x 1024; then one
# turn, the pause panel and its quit, back on the main menu. A target game
# goes through the item shop, where a purchase is stamped and the balance
# drawn anew, into play. A name typed on the on-screen keyboard shows in the
# two-player page's field, typed on the physical keyboard or tapped on the
# drawn one.
# Usage: vexil-menu-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

# A run from a fresh profile; its last frame goes to $work/NAME.png, and
# each FRAME:STAGE of the array $shots to $work/STAGE.png as drawn (one run
# shows every stage of a course that the same input takes).
shots=()
run() { # name frames resolution replay [xdg]
    local name="$1" frames="$2" resolution="$3" replay="$4" xdg="${5:-$work/xdg-$1}" at=() shot
    for shot in "${shots[@]}"; do
        at+=(--screenshot-at "${shot%%:*}:$work/${shot#*:}.png")
    done
    XDG_DATA_HOME="$xdg" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution "$resolution" \
        --quit-after "$frames" --input-replay "$replay" --screenshot "$work/$name.png" "${at[@]}" \
        >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

shows() { # stage frame tolerance X,Y=R,G,B...: each point in a 5 x 5 box of that colour
    local stage="$1" frame="$2" tolerance="$3" boxes=()
    shift 3
    for point in "$@"; do
        local at="${point%=*}" colour="${point#*=}"
        boxes+=("$((${at%,*} - 2)),$((${at#*,} - 2)),5,5=$colour")
    done
    "$frame_check" region "$frame" "$tolerance" "${boxes[@]}" >/dev/null
    check "$stage" $? "$frame does not show its parts: $("$frame_check" region "$frame" "$tolerance" "${boxes[@]}" 2>&1 | tail -3)"
}

# The menus' parts are drawn pictures (shaded, outlined, with highlights), so
# no point of them has one colour to look for: each part's place is checked
# against a frame without it instead, the same screen's background alone (or
# the scene the part is drawn over). A part that is missing or drawn
# elsewhere leaves that place as it was.
drawn_over() { # stage frame bare X,Y...: a 9 x 9 box about each point differs from the bare frame
    local stage="$1" frame="$2" bare="$3" boxes=()
    shift 3
    for at in "$@"; do
        boxes+=("$((${at%,*} - 4)),$((${at#*,} - 4)),9,9>24")
    done
    "$frame_check" differ "$frame" "$bare" "${boxes[@]}" >/dev/null
    check "$stage" $? "$frame does not show its parts: $("$frame_check" differ "$frame" "$bare" "${boxes[@]}" 2>&1 | grep -m3 FAILED)"
}

splash_top=29,53,87
panel_body=238,230,204
sky=140,189,237

# A fresh profile: once the menu's buttons have popped in, the welcome notice
# shows over them (its OK button); a press on OK closes it (frame 100) and the
# menu shows its title and play buttons. The tower game's button (released at
# frame 121) opens the setup screen, its play button (frame 201, once its
# buttons have popped in) the splash, and a touch (frame 233, once the level
# has loaded) starts play. At frame 140 the menu's parts have left and the
# setup screen's not yet come: the screens' background alone. Taps and the places of the parts, by size: the
# menu's title and four play buttons; the setup screen's play and back
# buttons, the tower game's emblem and the heading badge, the play button's
# corners (it has grown to its full size) and a point of the record panel's
# body.
for size in 320x480 768x1024; do
    w=${size%x*}
    if [ "$w" = 768 ]; then
        menu="385,173 502,488 328,590 348,374 520,684"
        setup="660,926 123,942 130,120 260,234 580,885 740,970"
        panel=105,360,7,7
        ok_tap="384 611" ok_at=335,611 menu_tap="473 474" play_tap="660 926" start="384 120"
    else
        menu="160,70 219,228 132,279 142,171 228,326"
        setup="266,447 29,455 33,44 100,101 226,440 306,470"
        panel=20,162,5,5
        ok_tap="160 272" ok_at=135,272 menu_tap="200 220" play_tap="266 447" start="4 240"
    fi
    for tap in "100 $ok_tap" "120 $menu_tap" "200 $play_tap" "232 $start"; do
        set -- $tap
        printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
    done >"$work/in-$w.replay"
    # One run shows every stage.
    shots=("95:welcome-$w" "115:menu-$w" "140:bare-$w" "195:setup-$w" "228:splash-$w")
    run "tower-$w" 235 "$size" "$work/in-$w.replay"
    # The notice's OK button over the menu's button that shows there once
    # the notice has closed.
    drawn_over "welcome-$w" "$work/welcome-$w.png" "$work/menu-$w.png" "$ok_at"
    # shellcheck disable=SC2086
    drawn_over "menu-$w" "$work/menu-$w.png" "$work/bare-$w.png" $menu
    # shellcheck disable=SC2086
    drawn_over "setup-$w" "$work/setup-$w.png" "$work/bare-$w.png" $setup
    # The record table's panel is one light body from its top to its
    # bottom: beside the record row, its colour.
    "$frame_check" region "$work/setup-$w.png" 24 "$panel=$panel_body" >/dev/null
    check "setup-$w-panel" $? "$("$frame_check" region "$work/setup-$w.png" 24 "$panel=$panel_body" 2>&1 | tail -1)"
    shows "splash-$w" "$work/splash-$w.png" 24 2,2="$splash_top" "$((w - 3)),2=$splash_top"
    shows "tower-$w" "$work/tower-$w.png" 24 2,200="$sky" "$((w - 3)),200=$sky"
done

# One turn (the tutorial's), the pause panel (its resume button), its quit:
# the main menu again, its title and buttons in place.
{ tutorial_turn; cat <<'EOF'; } | shipped_replay /dev/stdin "$work/quit.replay"
600 key down escape
601 key up escape
620 touch down 0 160 268
621 touch up 0 160 268
EOF
shots=("$((598 + PLAY_OFFSET)):playing" "$((610 + PLAY_OFFSET)):paused")
run back-on-menu $((671 + PLAY_OFFSET)) 320x480 "$work/quit.replay"
# The record marker is hidden until the player asks for it: no label of it
# stands beside the tower (where its first frame's label stood, the sky).
"$frame_check" region "$work/playing.png" 24 "266,314,32,18=$sky" >/dev/null
check no-marker-label $? "$("$frame_check" region "$work/playing.png" 24 "266,314,32,18=$sky" 2>&1 | tail -1)"
drawn_over paused "$work/paused.png" "$work/playing.png" 160,127
drawn_over back-on-menu "$work/back-on-menu.png" "$work/bare-320.png" 160,70 219,228

# The target game: its setup screen's play opens the item shop (its
# header, the first row's item, play and back); a tap on the first row buys
# it for 50 of the profile's 200 coins (its owned stamp, and the balance
# drawn anew); play starts the target game.
for tap in "100 160 272" "120 119 270" "200 266 447" "280 145 160" "300 266 447" "335 4 240"; do
    set -- $tap
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
done >"$work/shop.replay"
shots=(278:shop 290:bought)
run target 338 320x480 "$work/shop.replay"
shots=()
drawn_over shop "$work/shop.png" "$work/bare-320.png" 200,40 62,160 266,447 29,455
drawn_over bought "$work/bought.png" "$work/shop.png" 140,163
"$frame_check" differ "$work/shop.png" "$work/bought.png" "98,18,30,20>5" >/dev/null
check balance-drawn $? "the balance reads the same after the purchase"
shows target "$work/target.png" 24 2,200="$sky" 317,200="$sky"

# The two-player game's setup screen: a tap on the first name field opens the
# on-screen keyboard, and the name typed on it shows in the field in place
# of the default name (the same screen without the typing differs there).
for tap in "100 160 272" "120 228 336" "200 130 144"; do
    set -- $tap
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
done >"$work/players.replay"
{ cat "$work/players.replay"; printf '205 text Zed\n206 keyboard return\n'; } >"$work/typed.replay"
run players 215 320x480 "$work/players.replay"
run typed 215 320x480 "$work/typed.replay"
"$frame_check" differ "$work/players.png" "$work/typed.png" "34,132,190,24>2" "34,160,190,24<1" >/dev/null
check typed-name $? "the typed name does not show in the first field alone"

# The same name tapped on the drawn keyboard (shift, z, e, d, return): the
# keyboard's views lie over the bottom of the screen while it is open (the
# toolbar, its white field and blue Done, the grey grid with white keys
# and the grey shift key), and the frame after return is the typed run's.
{
    cat "$work/players.replay"
    frame=206
    for key in "24 399" "64 399" "80 291" "96 345" "280 453"; do
        set -- $key
        printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' $frame "$1" "$2" $((frame + 1)) "$1" "$2"
        frame=$((frame + 2))
    done
} >"$work/tapped.replay"
shots=(205:keyboard)
run tapped 215 320x480 "$work/tapped.replay"
shots=()
"$frame_check" region "$work/keyboard.png" 8 "0,218,4,44=143,156,176" "10,226,220,28=255,255,255" \
    "250,228,50,6=51,107,199" "0,264,320,2=204,209,219" "8,276,14,10=252,252,252" "6,386,6,10=171,178,191"
check keyboard-drawn $? "the keyboard's views are not drawn over the screen"
"$frame_check" differ "$work/typed.png" "$work/tapped.png" "0,0,320,480<1" >/dev/null
check tapped-name $? "the name tapped on the drawn keys differs from the typed one"

finish vexil-menu
