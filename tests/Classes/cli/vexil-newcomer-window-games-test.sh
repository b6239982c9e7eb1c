#!/usr/bin/env bash
# A newcomer's first evening with the local games, in the shipped game's
# window on a virtual X display, worked by the real mouse (the left button is
# one finger) and keyboard, on a fresh profile: the welcome notice's OK, and
# Escape on the main menu (nothing happens). The tower game from its setup
# screen, its splash touched, the first game's tutorial followed (a block
# selected, pushed out, dropped on top, the next selected), then a turn that
# takes the middle block of the third layer from the top and drops it on
# top, and a push of that layer's side block: the tower falls and its results
# stand (the tower's height; exit and retry). Retry, tapped twice at once,
# starts one new game; in it the share panel from the camera button: Mail
# and Post each say in a message why nothing was sent (no mail, no social
# network here) until its OK, Album puts the picture in the album folder,
# the close button puts the panel away; Escape pauses and resumes; the pause
# panel's quit, tapped twice at once, leads to the main menu. The target game
# from its setup screen and item shop: its rules card over the tower until
# the first block is touched, one scoring turn (a side block selected, its
# end pushed, the block dropped on top), then its clock run out: the
# record's results panel; retry, tapped twice at once, a new game with its
# card, whose clock runs out with nothing scored; exit to its setup screen,
# Escape to the main menu. The two-player game's button tapped twice at once
# opens its setup screen, Escape leads back; then the game: each player's
# name tapped away before the turn, the first takes the middle block, the
# second pushes the side block out and the tower falls: the winner's panel;
# retry starts a new game (the first player's name again), whose pause
# panel's quit leads to the main menu. Then the scores, their board
# switched to the other game's, left by Escape.
# The player runs in lockstep with the steps (it stops at every picture and
# the clicks land while it stands), so every run plays the same game. Each
# step waits for the picture of a frame (one every 30 frames) and checks the
# results on it as the headless tests do: both buttons, and the panel inside
# the screen with the sky above it. The player must write no exception,
# and the profile it leaves must load.
# Exit 77 (skipped) without xvfb-run or xdotool.
# Usage: vexil-newcomer-window-games-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(cd "$(dirname "$0")" && pwd)"

. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
. "$here/window-frames.sh"
trap 'stop_player; rm -rf "$work"' EXIT
lockstep=1

start_window_tour "$data" 27000
# Keys go to the focused window, and there is no window manager to give it
# the focus.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
# double_click X Y: two taps at once (taken on the same frame).
double_click() {
    mouse mousemove --window "$window" -- "$1" "$2" click --repeat 2 --delay 10 1
}
# escape: the Escape key pressed and released.
escape() { mouse key Escape; }
# The welcome notice's OK; the main menu as it stands once its buttons are in.
at 120
click 160 272
at 300
cp "$work/300.png" "$work/menu.png"
# Escape on the main menu does nothing (the phone has no such key): the menu
# stands and takes the next click.
escape
after 30
is_menu "$view/$frame.png" >"$work/escaped-menu" 2>&1
check_said menu-escape $? "" "$work/escaped-menu"

# The heads-up display of play: the clock's panel and the pause button.
in_play() { has_pixels "$1" "250,30=181,121,66" "300,20=202,141,81"; }
# A player's name over the play field, waiting for a touch: a dark band
# across the middle of the screen, over the sky.
name_shown() { has_pixels "$1" "20,240=56,76,95" "300,240=56,76,95"; }
# Play going on: the heads-up display, no name waiting.
play_on() { in_play "$1" && ! name_shown "$1"; }
# The results' exit (red) and retry (green) buttons at height Y.
results_shown() { has_pixels "$1" "72,$(($2 + 4))=198,86,63" "164,$(($2 + 4))=90,163,71"; }
# turn_taps Y X,Y:FRAMES...: the taps of a turn, as `taps` makes them, until
# the results stand with their buttons at height Y. In a window the clicks
# land on whatever frame the display is at, so the tower's physics differs a
# little from run to run, and now and then a turn's push or drop already
# fells the tower: its results then stand before the turn's last tap, which
# would land on their buttons.
turn_taps() {
    local y="$1" tap
    shift
    for tap in "$@"; do
        newest_frame
        results_shown "$view/$newest.png" "$y" >/dev/null 2>&1 && return 0
        taps "$tap"
    done
}

# leave_results NAME Y: the results' exit button clicked until the setup
# screen stands (neither the results with their buttons at height Y nor
# play): a click that lands while the results come in is not taken.
setup_after() { ! results_shown "$1" "$2" >/dev/null 2>&1 && ! in_play "$1" >/dev/null 2>&1 && over_menu "$1"; }
leave_results() {
    click_until 90 "$2" 4 setup_after "$2"
    check_said "$1-exit" $? "the setup screen did not come: " "$work/last-test"
}

# enter_play NAME X Y SHOP: from the main menu, the game's button, the setup
# screen's play (and the item shop's when SHOP is "shop"), the splash
# touched until play shows.
enter_play() {
    click "$2" "$3"
    await_next 30 over_menu
    check_said "$1-setup" $? "no setup screen: " "$work/last-test"
    after 60
    click 266 447
    if [ "${4:-}" = shop ]; then
        after 90
        click 266 447
    fi
    after 120
    click_until 160 240 4 in_play
    check_said "$1-in-play" $? "the game did not start: " "$work/last-test"
}

# results NAME Y PANEL [SECONDS]: the results of a fallen tower stand with their
# buttons at height Y; with PANEL "panel", the framed panel of a record or a
# winner: its inset under the panel's top edge, where the caption stands,
# and the sky alone above it.
results() {
    await_shot "$frame" "${4:-60}" results_shown "$2"
    check_said "$1-results" $? "no results: " "$work/last-test"
    [ -n "$shown" ] || return
    if [ "${3:-}" = panel ]; then
        "$frame_check" region "$work/$shown.png" 24 "20,20,280,90=140,189,237" "55,162,20,8=254,243,218" \
            >"$work/$1-panel" 2>&1
        check_said "$1-panel-placed" $? "" "$work/$1-panel"
    fi
}

# back_to_menu NAME: the setup screen left by Escape (its back button is
# pressed in the other window tour), the main menu again.
back_to_menu() {
    after 60
    escape
    expect_shot "$1-menu" 30 is_menu
    after 60
}

# The tower game. The tutorial turns the camera to a block; its finger
# shows the tap that selects it, the push and the drop; the next selection
# ends the tutorial. A tap on the sky lets that block go.
enter_play tower 218 228
after 300
taps 161,268:60 160,265:120 160,60:180 161,268:240 300,130:60
# The middle block of the third layer from the top, pushed out and dropped
# on top; then the side block of that layer pushed out: the layers above
# tip off the one block left.
turn_taps 236 210,222:60 207,259:420 161,62:420 224,203:60 207,259:0
results tower 236
# Retry, tapped twice at once when its button stands: one new game, in play.
after 30
double_click 180 236
play_not_results() { play_on "$1" && ! results_shown "$1" 236; }
expect_shot tower-retry 10 play_not_results
after 60

# The share panel from the camera button: a flash, then the picture and
# its buttons over the dimmed game. With no mail set up here, Mail says so
# in a message, which its OK closes; with no social network, Post says
# that nothing was posted; Album puts the picture in the album folder (and
# says nothing); the close button puts the panel away and play goes on.
newest_frame
cp "$view/$newest.png" "$work/before-share.png"
share_panel() { "$frame_check" differ "$work/before-share.png" "$1" "50,270,50,40>30" "140,270,40,40>30" "225,270,40,40>30"; }
click 25 455
expect_shot share-panel 10 share_panel
after 30
cp "$view/$frame.png" "$work/share-panel.png"
message_shown() { "$frame_check" differ "$work/share-panel.png" "$1" "40,200,240,80>10"; }
panel_again() { "$frame_check" differ "$work/share-panel.png" "$1" "0,0,320,480<2"; }
# message_box: a message over the panel (its buttons dimmed under it);
# panel_back: the panel as it stood before the message.
message_box() { "$frame_check" differ "$work/share-panel.png" "$1" "40,180,240,100>10"; }
panel_back() { "$frame_check" differ "$work/share-panel.png" "$1" "0,0,320,480<2"; }
for button in mail:74,294 post:160,294; do
    name="share-${button%%:*}"
    button="${button#*:}"
    click "${button%,*}" "${button#*,}"
    expect_shot "$name-message" 10 message_box
    cp "$view/${shown:-0}.png" "$work/$name.png" 2>/dev/null
    after 30
    click 160 268
    expect_shot "$name-ok" 10 panel_back
done
# The two messages say different things.
"$frame_check" differ "$work/share-mail.png" "$work/share-post.png" "30,185,260,40>5" >"$work/messages" 2>&1
check_said share-messages-differ $? "" "$work/messages"
after 30
click 246 315
after 30
album="$(find "$XDG_DATA_HOME" -name 'Screenshot-*.jpg')"
[ "$album" = "$(find "$XDG_DATA_HOME" -name Screenshot-1.jpg)" ] && [ "$(head -c 3 "$album" | od -An -tx1 | tr -d ' ')" = ffd8ff ]
check share-album $? "no picture in the album: $(find "$XDG_DATA_HOME")"
panel_back "$view/$frame.png" >"$work/album-panel" 2>&1
check_said share-album-panel $? "" "$work/album-panel"
click 262 414
expect_shot share-closed 10 in_play
after 30

# Escape pauses the game (the pause panel), Escape again resumes it.
paused() { has_pixels "$1" 140,128=94,167,74; }
not_paused() { in_play "$1" && ! paused "$1"; }
escape
expect_shot tower-escape-paused 10 paused
after 30
escape
expect_shot tower-escape-resumed 10 not_paused
# The pause button; the panel's quit tapped twice at once: the main menu.
after 30
click 300 20
expect_shot tower-paused 10 paused
after 30
double_click 160 268
expect_shot tower-quit 30 is_menu
after 60

# The target game: its rules card stands over the tower until a block is
# touched, and the clock starts with that touch. One turn scores: a side
# block of a lower layer selected (the camera turns its end to the
# player), its end pushed, the block dropped on top. The select and the
# push each wait until the camera has come to rest, as a player waits to
# see where to tap (the game opens with the camera moving in to the
# tower). Then the clock runs out, the game ends by its rules and the
# results name the record in their panel.
card_shown() { has_pixels "$1" "100,100=253,240,215" "250,150=243,222,187"; }
card_gone() { ! card_shown "$1"; }
# The play field the same as on the picture before (the HUD's clock aside).
at_rest() {
    local f="${1##*/}"
    f="${f%.png}"
    "$frame_check" differ "$view/$((f - 30)).png" "$1" "0,60,320,380<0.05"
}
enter_play target 131 279 shop
card_shown "$view/$shown.png" >"$work/card" 2>&1
check_said target-card-shown $? "no rules card: " "$work/card"
await_shot "$shown" 30 at_rest
check_said target-opening-at-rest $? "the camera did not come to rest: " "$work/last-test"
click 228 356
newest_frame
touched="$newest"
await_next 10 card_gone
check_said target-card-gone $? "the rules card stays after the first touch: " "$work/last-test"
after 30
await_shot "$frame" 30 at_rest
check_said target-block-framed $? "the camera did not come to rest: " "$work/last-test"
# The end where the picture shows it: the camera frames the block's end
# at about (208, 260), or higher (about (201, 237)) when the tower the
# session dealt stands lower in the view; where the first place shows the
# sky, the second is tapped.
end=208,260
has_pixels "$view/$shown.png" "208,260=140,189,237" >/dev/null 2>&1 && end=201,237
# The push takes the block out when the score in the heads-up display's
# corner changes. A block that holds (each block is dealt its own grip, and
# the push lands on whatever frame the display is at) is tapped again, as a
# player taps it again.
cp "$view/$shown.png" "$work/score-before.png"
scored() { "$frame_check" differ "$work/score-before.png" "$1" "10,4,60,26>2"; }
for try in 1 2 3; do
    click "${end%,*}" "${end#*,}"
    await_next 10 scored && break
done
check_said target-block-out $? "the block did not come out in three pushes: " "$work/last-test"
after 360
taps 160,57:60
# The clock, started by the first touch, runs two minutes of play at the
# least (a scoring turn adds to it): the pictures before then are not
# looked at, only waited for.
frame=$((touched + 7200))
until_shot "$frame" 400
check "frame-$frame" $? "the player did not reach frame $frame: $(tail -5 "$view/window")"
results target 316 panel 120
# Retry, tapped twice at once when its button stands: one new game, its
# rules card over the tower again until a block is touched. Its clock is
# run out the same way, with nothing scored: the results without a panel;
# their exit leads to the setup screen, and Escape there to the main menu.
after 30
double_click 180 316
expect_shot target-retry 10 card_shown
after 60
click 228 324
newest_frame
touched="$newest"
expect_shot target-retry-card-gone 10 card_gone
frame=$((touched + 7200))
until_shot "$frame" 400
check "frame-$frame" $? "the player did not reach frame $frame: $(tail -5 "$view/window")"
results target-again 236 "" 120
leave_results target 236
back_to_menu target

# The two-player game: its button tapped twice at once opens its setup
# screen (once: Escape there leads back to the main menu), then the game.
# Each player's name stands until a touch; Player 1 takes the middle block
# of the third layer from the top and drops it on top, Player 2 pushes that
# layer's side block out and the tower falls.
double_click 228 325
expect_shot two-players-setup-opened 30 over_menu
after 60
escape
expect_shot two-players-setup-left 30 is_menu
after 60
enter_play two-players 228 325
await_shot "$shown" 10 name_shown
check_said two-players-first-name $? "no first player's name: " "$work/last-test"
click_until 160 240 4 play_on
check_said two-players-first-turn $? "" "$work/last-test"
after 60
turn_taps 316 216,80:60 207,259:420 160,60:60
# The second player's name, and the push that fells the tower; unless the
# first turn felled it already, and the winner's results stand.
name_or_results() { name_shown "$1" || results_shown "$1" 316; }
await_shot "$frame" 30 name_or_results
check_said two-players-second-name $? "no second player's name: " "$work/last-test"
if [ -n "$shown" ] && ! results_shown "$view/$shown.png" 316 >/dev/null 2>&1; then
    click_until 160 240 4 play_on
    check_said two-players-second-turn $? "" "$work/last-test"
    after 60
    turn_taps 316 236,208:60 207,259:0
fi
results two-players 316 panel
# Retry: a new game, the first player's name before its turn; its pause
# panel (resume and quit only, closer together) quits to the main menu.
click_until 180 316 4 name_shown
check_said two-players-retry $? "no new game: " "$work/last-test"
click_until 160 240 4 play_on
check_said two-players-retry-turn $? "" "$work/last-test"
after 60
click 300 20
await_next 30 has_pixels "140,148=94,167,74"
check_said two-players-paused $? "no pause panel: " "$work/last-test"
click 160 258
await_next 30 is_menu
check_said two-players-quit $? "the main menu did not come back: " "$work/last-test"

# The scores after the evening's games, on the board of the game played
# last (the tower's): its emblem at the top right switches to the other
# game's board, whose name the heading shows; back to the main menu.
after 30
click 90 388
await_next 30 over_menu
check_said scores-opened $? "no screen came over the menu: " "$work/last-test"
after 90
cp "$view/$frame.png" "$work/board-before.png"
click 230 35
after 60
"$frame_check" differ "$work/board-before.png" "$view/$frame.png" "16,210,150,30>4" >"$work/board" 2>&1
check_said scores-board-switched $? "the heading did not change: " "$work/board"
escape
await_next 30 is_menu
check_said scores-closed $? "the main menu did not come back: " "$work/last-test"

! grep -q Exception "$work/window"
check no-exception $? "$(grep -m3 -A3 Exception "$work/window")"

# The profile the evening left (retried games, doubled taps) loads whole.
stop_player
player=""
printf '' >"$work/none.replay"
"$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 60 --input-replay "$work/none.replay" \
    >"$work/reload.out" 2>&1 </dev/null
grep -q "ProfileManager: the profile in .* is loaded" "$work/reload.out"
check profile-whole $? "$(grep -i profile "$work/reload.out" | head -3)"

finish vexil-newcomer-window-games
