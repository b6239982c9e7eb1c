#!/usr/bin/env bash
# Online play between programs of the shipped game, each in its own window
# on a virtual X display of its own (a window that loses the focus pauses
# its game, so no two share a display), worked by the real mouse and
# keyboard, against a game server on loopback. Ann and Bob register on the
# account screen (headless, as the online tests do); the server is given a
# game between them, Ann's first move due. Ann's program then plays online
# games in a row without a restart: from the main menu, Online, the game's
# play button, her turn (a side block of layer 11 selected, pushed out,
# dropped on top), the heart sent from the message panel, back on the
# online games screen. Bob, in his window, opens the game, sees her heart
# while her move is replayed, and answers with his turn and a heart. Ann's
# program, still running, is told of his move, opens the game again from
# its card and plays her second turn (Bob's heart is shown) with a text
# typed after the message panel's write button; on the card she nudges Bob
# and adds him as a rival; her edit mode, left once by its Done, resigns
# the game, and she asks for a rematch from the finished card, whose first
# turn she plays. Bob searches for a random opponent and waits; his list is
# scrolled and left by its back button for the main menu. Ann's new-game
# panel is closed by its back button, then opened again: "Recent
# opponents" opens the opponent picker with Bob on its list, whose edit
# mode's Done takes his remove button away again and whose back button
# leads back to her list; her search meets Bob, and she opens their game
# from its card. Carl, new, leaves the account screen once by its back
# button for the main menu, then makes his account there (his name on the
# on-screen keyboard's keys, his address on the physical keys); on his
# new-game panel, "Invite from contacts" and "Invite a social friend" each
# say in a message why nobody was invited (no address book, no social
# network here), and the message's OK leaves the panel; the address page's
# back button leads to its options, the panel's to his list, and the page
# again finds Bob by his address. Every
# game shows the heads-up display, every turn, nudge, resignation, search
# and account reaches the server, and no program writes an exception.
# Each program runs in lockstep with the steps, as the newcomer's window
# tours do: it stops at every picture, a click lands while it stands, only
# the frames pictured are drawn and the others run back to back. The
# server answers in real time: a step that waits for its answer continues
# the program picture by picture until the answer shows (or the server
# holds it). The player who waits for the other stands still meanwhile.
# Exit 77 (skipped) without xvfb-run, Xvfb or xdotool.
# Usage: vexil-online-window-test.sh VEXIL DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
server_program="$3"
frame_check="$4"
here="$(cd "$(dirname "$0")" && pwd)"

command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: $(basename "$0") skipped"; exit 77; }
. "$here/virtual-display.sh" "$0" "$@"
. "$here/checks.sh"
. "$here/window-frames.sh"
. "$here/game-server.sh"
lockstep=1

ann_pid="" bob_pid="" carl_pid="" xvfb_pids="" sql_pid=""
stop_all() {
    local pid
    for pid in $ann_pid $bob_pid $carl_pid; do
        end_player "$pid"
    done
    for pid in $xvfb_pids $sql_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    stop_game_server
}
trap 'stop_all; rm -rf "$work"' EXIT

secret="online-window-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"
for name in ann bob carl; do
    mkdir -p "$work/$name"
    server_settings "$work/$name/settings.conf"
    printf 'pns_host_root = http://127.0.0.1:%s/\n' "$port" >>"$work/$name/settings.conf"
    share_driver_shaders "$work/$name/cache"
done
folders() { # name: the player's own home and user folders
    echo HOME="$work/$1" XDG_CONFIG_HOME="$work/$1/config" XDG_DATA_HOME="$work/$1/data" \
        XDG_CACHE_HOME="$work/$1/cache"
}

# Ann's and Bob's accounts, each made on the account screen of a fresh
# profile (headless: the account screen is worked in a window by Carl,
# below); Bob's address registered as his profile does.
for name in ann bob; do
    register_replay "$name" >"$work/$name-registers.replay"
    env $(folders "$name") "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after 700 --settings "$work/$name/settings.conf" \
        --input-replay "$work/$name-registers.replay" >"$work/$name-registers.out" 2>&1 </dev/null
    ran_well "$name-registers" 700 $?
done
seed_server "account:ann:$work/ann/data/vexil/HardwareID" "account:bob:$work/bob/data/vexil/HardwareID" \
    address:bob:bob@example.org fresh:ann:bob

# Bob's and Carl's displays: a virtual X server each, its number chosen by
# itself.
ann_display="$DISPLAY"
for name in bob carl; do
    Xvfb -displayfd 3 -screen 0 800x1000x24 -nolisten tcp 3>"$work/$name-display" >"$work/$name-xvfb" 2>&1 &
    xvfb_pids+=" $!"
    number=""
    for ((i = 0; i < 100; ++i)); do
        { read -r number <"$work/$name-display"; } 2>/dev/null && [[ "$number" =~ ^[0-9]+$ ]] && break
        number=""
        pause 0.1
    done
    printf -v "${name}_display" ':%s' "$number"
    [ -n "$number" ]
    check "$name-display" $? "no display for $name: $(cat "$work/$name-xvfb")"
done

# The server's database, read only, through one reader started once (a
# look costs no process): sql QUERY puts its rows in $rows, one a line, the
# columns split by spaces.
coproc sql_reader {
    python3 -c '
import sqlite3, sys
for query in sys.stdin:
    try:
        db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
        for row in db.execute(query):
            print(" ".join(str(value) for value in row))
        db.close()
    except sqlite3.Error as error:
        print("error:", error)
    print("\x1e", flush=True)
' "$work/games.db"
}
sql_pid="$sql_reader_PID"
sql() {
    local line
    rows=""
    printf '%s\n' "${1//$'\n'/ }" >&"${sql_reader[1]}"
    while IFS= read -r -u "${sql_reader[0]}" line && [ "$line" != $'\x1e' ]; do
        rows+="${rows:+$'\n'}$line"
    done
}
# The games on the server, in $rows: whose turn, the move counter, who
# ended it, the last move's message.
games() {
    local id turn counter ended text all=""
    sql "SELECT 'game' || g.id, COALESCE(p.name, '-'), g.counter, g.end_player, g.game_text FROM games g
         LEFT JOIN players p ON p.id = g.turn ORDER BY g.id"
    while read -r id turn counter ended text; do
        printf -v all '%s%s:turn=%s,counter=%s,end=%s,text=%s ' "$all" "$id" "$turn" "$counter" "$ended" "$text"
    done <<<"$rows"
    rows="$all"
}
# until_served SECONDS EXPECTED LOOK [ARGS...]: LOOK (sql QUERY, or games)
# puts EXPECTED in $rows within SECONDS; meanwhile the player goes on
# picture by picture, since the request of the step before leaves with its
# next frames and the server answers it in its own time.
until_served() {
    local deadline=$((SECONDS + $1)) expected="$2"
    shift 2
    while "$@"; [ "$rows" != "$expected" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        step_player $((deadline - SECONDS)) || pause 0.25
        pause 0.05
    done
}
# served CHECK QUERY EXPECTED: the query's answer is EXPECTED within 20 s.
served() {
    until_served 20 "$3" sql "$2"
    local status=$? now="$rows"
    games
    check "$1" $status "the server holds: $now (games: $rows)"
}
# game_served CHECK EXPECTED: the games on the server are EXPECTED within
# 20 s.
game_served() {
    until_served 20 "$2 " games
    check "$1" $? "the server holds: $rows"
}

# as NAME: the steps that follow work NAME's window (its display, its
# program, its pictures and output in $work/NAME, the frame it stands at).
# The player left stands still at its picture (a stopped process) until
# the steps come back to it.
as() {
    view="$work/$1"
    export DISPLAY
    eval 'DISPLAY="$'"$1"'_display" player="$'"$1"'_pid" window="${'"$1"'_window:-}"'
}
# open NAME: NAME's program in a window on its display, with NAME's own
# folders, up to its first picture.
open() {
    as "$1"
    local player_env
    read -r -a player_env <<<"$(folders "$1")"
    start_window_player "$data" 30000 --settings "$work/$1/settings.conf"
    printf -v "$1_pid" '%s' "$player"
    at 30 120
    find_player_window
    printf -v "$1_window" '%s' "$window"
}

# What the pictures show: the heads-up display of play (the layer
# counter's panel and the pause button); the online games screen with a
# game whose move is the player's (its card's green play button), or the
# other's (its yellow nudge button); an alert's button at the middle of
# the screen, or a question's two; the message panel's heart; the
# opponent's heart in its bubble at the foot of the screen; a card's blue
# add-rival button, its red resign button in edit mode, a finished card's
# green rematch button; the on-screen keyboard (its Done and a key); the
# account screen's two fields and OK; the empty online games screen (the
# hint to start a game, the new-game button); the new-game panel's
# options; its address page (the field and Send). Buttons pop in (a squash
# and stretch of about a third of a second) and take no tap until they
# rest: the pictures that a click follows show them at rest (a rim where
# it rests: the card's button's top, the resign button's foot, the random
# option's ends and top).
in_play() { has_pixels "$1" "40,20=195,141,85" "300,20=202,141,81"; }
my_move() { has_pixels "$1" "255,268=153,209,130" "275,285=112,190,80" "265,258=128,134,105"; }
their_move() { has_pixels "$1" "255,268=232,200,128" "275,285=223,177,75" "265,258=144,131,102"; }
alert_shown() { has_pixels "$1" "160,272=210,141,77"; }
question_shown() { has_pixels "$1" "80,273=210,141,77" "240,273=210,141,77"; }
message_panel() { has_pixels "$1" "222,163=225,42,58"; }
heart_shown() { has_pixels "$1" "150,410=225,42,58" "148,405=225,42,58"; }
no_heart() { ! heart_shown "$1"; }
rival_button() { has_pixels "$1" "60,300=83,135,188"; }
no_rival_button() { ! rival_button "$1"; }
resign_shown() { has_pixels "$1" "44,272=210,96,96" "64,272=210,96,96" "54,290=108,36,36"; }
finished_card() { has_pixels "$1" "252,290=112,190,80" "280,290=112,190,80" "266,273=128,134,105"; }
keyboard_up() { has_pixels "$1" "280,240=51,107,199" "16,291=252,252,252"; }
account_screen() { has_pixels "$1" "157,208=255,251,238" "157,276=255,251,238" "160,331=110,184,83"; }
empty_list() { has_pixels "$1" "75,105=230,220,201" "250,105=231,221,201" "270,40=111,189,79"; }
new_game_panel() {
    has_pixels "$1" "60,160=210,142,83" "60,400=210,142,83" "44,280=210,142,83" "276,280=92,58,30" \
        "160,253=128,99,62"
}
address_page() { has_pixels "$1" "60,206=255,255,255" "60,267=210,142,83"; }
# The back button at rest (its left rim) at the foot of the account screen;
# the opponent picker with Bob's row (his name, the play button) and its
# back button at rest, or in its edit mode (the remove button, the edit
# button become Done, no play button).
account_ready() { account_screen "$1" && has_pixels "$1" "4,455=150,101,56"; }
picker_bob() {
    has_pixels "$1" "236,216=110,184,83" "280,216=110,184,83" "258,236=52,114,36" "42,211=62,45,31" \
        "275,160=208,193,174" "4,417=150,101,56"
}
picker_remove() {
    has_pixels "$1" "40,218=108,29,19" "57,236=108,29,19" "57,200=109,32,22" "74,218=214,74,58" \
        "275,160=211,145,85" "272,225=225,212,180"
}
# tested CHECK STATUS [TEXT]: check, with TEXT and the last picture test's
# words as the reason of a failure (read without starting a process).
tested() {
    local said=""
    [ "$2" -eq 0 ] || IFS= read -r -d '' said <"$work/last-test"
    check "$1" "$2" "${3:-}$said"
}
# await_answer FROM SECONDS TEST [ARGS...]: await_shot for what comes with
# the server's answer: the player goes on picture by picture, a moment
# apart, until a picture passes TEST (the answer comes in the server's own
# time, not after a number of frames). Its frame in $shown.
await_answer() {
    local f="$1" deadline=$((SECONDS + $2)) test="$3"
    shift 3
    shown=""
    while until_shot "$f" $((deadline - SECONDS)); do
        if "$test" "$view/$f.png" "$@" >"$work/last-test" 2>&1; then
            shown="$f"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        pause 0.05
        f=$((f + 30))
    done
    return 1
}
# answer_alerts: the notices that stand over the online games screen, once
# the client's poll brings them, answered until the screen stands clear
# (its new-game button bright) with no notice in the next five pictures
# (two seconds of the game): news of moves and games (OK) and a game's end
# with its offer to play again (No: the rematch is there already). The
# notices of one poll come one after another.
play_again() { has_pixels "$1" "60,302=210,141,77" "260,302=210,141,77"; }
notice_shown() { alert_shown "$1" || play_again "$1"; }
list_clear() { has_pixels "$1" "270,40=111,189,79"; }
answer_alerts() {
    local try
    await_answer $((${newest_written[$view]:-0} + 30)) 30 notice_shown
    for try in 1 2 3 4 5 6; do
        [ -n "$shown" ] || break
        if play_again "$view/$shown.png" >/dev/null 2>&1; then
            click 80 302
        else
            click 160 272
        fi
        after 30
        await_shot $((${newest_written[$view]:-0} + 30)) 2 notice_shown
    done
    await_shot $((${newest_written[$view]:-0} + 30)) 2 list_clear
}
# The game's card with the player's move, an alert (the news of the
# opponent's move) answered first where one stands over it.
move_or_alert() { my_move "$1" || alert_shown "$1"; }
play_from_card() { # name
    local try
    for try in 1 2 3 4; do
        await_answer $((${newest_written[$view]:-0} + 30)) 60 move_or_alert
        if [ -n "$shown" ] && alert_shown "$view/$shown.png" >/dev/null 2>&1; then
            click 160 272
            after 30
            continue
        fi
        break
    done
    [ -n "$shown" ]
    tested "$1-move-on-card" $? "no game with the move: "
    click 265 276
    await_answer $((${newest_written[$view]:-0} + 30)) 30 in_play
    tested "$1-hud" $? "no heads-up display: "
}
# step CHECK SECONDS TEST: the first picture after the newest one for which
# TEST passes, within SECONDS; counted as the check CHECK. answered CHECK
# SECONDS TEST: the same for a picture that the server's answer brings.
step() {
    await_shot $((${newest_written[$view]:-0} + 30)) "$2" "$3"
    tested "$1" $?
}
answered() {
    await_answer $((${newest_written[$view]:-0} + 30)) "$2" "$3"
    tested "$1" $?
}
# presses CHECK:X,Y:TEST...: each a click at X,Y, then the step CHECK to the
# picture that passes TEST (within 30 s).
presses() {
    local press name place test
    for press in "$@"; do
        IFS=: read -r name place test <<<"$press"
        click "${place%,*}" "${place#*,}"
        step "$name" 30 "$test"
    done
}
# send_heart NAME: the message panel's heart, then the online games screen
# with the game's move the other's.
send_heart() {
    await_shot "$frame" 60 message_panel
    tested "$1-message-panel" $? "no message panel: "
    click 222 163
    answered "$1-back-on-list" 60 their_move
}
# keys TEXT: TEXT typed on the physical keyboard into the focused window.
keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    xdotool type --delay 60 "$1"
}

# Ann's first game: Online, the card's play, her turn (a side block of
# layer 11 selected, pushed out, dropped on top), the heart.
open ann
at 180
cp "$view/180.png" "$work/menu.png"
click 131 173
play_from_card ann-first
after 420
taps 105,262:60 206,257:120 161,62:60
send_heart ann-first
game_served ann-first-turn-sent "game1:turn=bob,counter=1,end=0,text=<pic>2"

# Bob's answer, in his window: Online, Play, Ann's heart over her move
# replayed, then the other side block of layer 11 pushed out and dropped
# on top, and the heart.
open bob
at 180
click 131 173
play_from_card bob
await_shot "$shown" 30 heart_shown
tested bob-sees-anns-heart $? "no heart from Ann: "
await_shot "$shown" 30 no_heart
after 300
taps 130,322:60 206,257:120 160,62:60
send_heart bob
game_served bob-turn-sent "game1:turn=ann,counter=2,end=0,text=<pic>2"

# Ann's second game in the same program: told of Bob's move on the online
# games screen, she opens it from the card; his heart shows over his move
# replayed; her turn (a side block of layer 3, its next end along the
# layer, pushed, dropped on top), and a text written after the message
# panel's write button, on the physical keys.
as ann
play_from_card ann-second
await_shot "$shown" 30 heart_shown
tested ann-sees-bobs-heart $? "no heart from Bob: "
await_shot "$shown" 30 no_heart
after 300
taps 100,458:60 233,250:60 207,257:120 161,62:60
await_shot "$frame" 60 message_panel
tested ann-second-message-panel $? "no message panel: "
click 260 340
step ann-message-keyboard 30 keyboard_up
keys "Well played"
click 280 240
step ann-second-back-on-list 60 their_move
game_served ann-second-turn-sent "game1:turn=bob,counter=3,end=0,text=<txt>Well+played"

# On the card of the game that waits for Bob: Nudge, yes (a push for Bob
# on the server); Add rival (its note, OK; the button goes).
click 265 276
step ann-nudge-question 30 question_shown
click 230 274
served ann-nudged "SELECT COUNT(*) FROM pushes u JOIN players p ON p.id = u.player
                   WHERE p.name = 'bob' AND u.custom LIKE '%udge%'" 1
click 60 300
answered ann-rival-note 30 alert_shown
click 160 272
step ann-rival-added 30 no_rival_button

# Edit: the card's resign button comes; Done takes it away and the card
# stands where it stood. Edit again, the resign button, yes: the server
# ends the game; its card comes under the finished games, whose rematch
# button starts a new game against Bob: its heads-up display, her turn (a
# side block of layer 11 selected, pushed out, dropped on top), the heart.
edit_left() { ! resign_shown "$1" && their_move "$1"; }
presses ann-edit:284,216:resign_shown ann-edit-done:284,216:edit_left ann-edit-again:284,216:resign_shown \
    ann-resign-question:52,274:question_shown
click 230 274
answered ann-finished-card 60 finished_card
served ann-resigned "SELECT end_player != 0 FROM games WHERE id = 1" 1
click 266 290
answered ann-rematch-hud 60 in_play
after 420
taps 105,262:60 206,257:120 161,62:60
send_heart ann-rematch
served ann-rematch-sent "SELECT p.name, g.counter FROM games g JOIN players p ON p.id = g.turn WHERE g.id = 2" "bob 1"

# A random opponent: Bob searches first and waits in the server's queue;
# his list, three sections long now (the rematch, his search, the finished
# game), scrolled by a drag.
as bob
answer_alerts
click 265 40
step bob-new-game-panel 30 new_game_panel
click 160 280
served bob-waits "SELECT p.name FROM random_queue q JOIN players p ON p.id = q.player" bob
after 30
before="$view/$frame.png"
hold_and_move 160 420 160 140 30
after 60
"$frame_check" differ "$before" "$view/$frame.png" "0,100,320,300>10" >"$work/last-test" 2>&1
tested bob-list-scrolled $?
# The list's back button: the main menu (Bob's search waits on).
click 28 455
step bob-list-back 30 is_menu

# Ann's new-game panel: its back button closes it over her list; opened
# again, "Recent opponents" opens the opponent picker, whose list, named
# by the server, holds Bob; its edit mode's Done takes his remove button
# away again, and its back button leads back to her list.
as ann
presses ann-panel-opened:265,40:new_game_panel ann-panel-back:28,455:their_move \
    ann-panel-again:265,40:new_game_panel
click 160 220
answered ann-recent-opponents 30 picker_bob
presses ann-picker-edit:275,160:picker_remove ann-picker-done:275,160:picker_bob
click 28 417
answered ann-picker-back 30 their_move
# Ann, searching next, is given Bob ("Your opponent: bob", OK): their game
# is made on the server, and its card's play button loads it at once.
presses ann-new-game-panel:265,40:new_game_panel
click 160 280
served ann-meets-bob "SELECT p1.name || '-' || p2.name FROM games g JOIN players p1 ON p1.id = g.player1
                      JOIN players p2 ON p2.id = g.player2 WHERE g.id = 3" ann-bob
answered ann-random-found 60 alert_shown
click 160 272
after 30
play_from_card ann-random

# Carl, new, in a window of his own: the welcome notice's OK, Online, the
# social network's offer declined; the account screen's back button leads
# to the main menu, and Online to the offer and the account screen again.
# There his name typed on the on-screen keyboard's keys (c, a, r, l) and
# his address on the physical keys, each closed by the keyboard's Done;
# confirm. His online games screen comes, empty, and the server has his
# account and his address's digest. Then New game, the panel's e-mail
# search: the address page's back button leads to the panel's options,
# the panel's to the empty list; the panel and the page again, Bob's
# address typed: the server finds Bob and a game against him loads.
open carl
at 60
await_shot 60 60 alert_shown
tested carl-welcome $? "no welcome notice: "
click 160 272
after 30
click 131 173
answered carl-social-offer 60 question_shown
presses carl-account-screen:80,273:account_ready carl-account-back:28,455:is_menu
click 131 173
answered carl-social-offer-again 60 question_shown
presses carl-account-screen-again:80,273:account_ready carl-name-keyboard:157,208:keyboard_up
taps 128,399:10 32,345:10 112,291:10 288,345:10
click 280 240
after 30
click 157 276
step carl-address-keyboard 30 keyboard_up
keys carl@example.org
click 280 240
after 30
click 160 331
answered carl-online-list 60 empty_list
served carl-account "SELECT p.name || ' ' || a.digest FROM players p JOIN addresses a ON a.player = p.id
                     WHERE p.name = 'carl'" "carl $(printf %s carl@example.org | sha1sum | cut -d' ' -f1)"
# The panel's two invitations that need what this machine has not (an
# address book, a social network): each says why in a message over the
# panel, whose OK leaves the panel's options as they stood.
presses carl-new-game-panel:265,40:new_game_panel
for option in contacts:160,160 social:160,340; do
    name="${option%%:*}" place="${option#*:}"
    click "${place%,*}" "${place#*,}"
    step "carl-$name-message" 30 alert_shown
    cp "$view/$shown.png" "$work/carl-$name-message.png" 2>/dev/null
    click 160 272
    step "carl-$name-closed" 30 new_game_panel
done
"$frame_check" differ "$work/carl-contacts-message.png" "$work/carl-social-message.png" "40,185,240,60>5" \
    >"$work/last-test" 2>&1
tested carl-invitations-say-why $?
presses carl-address-page:160,400:address_page \
    carl-address-back:28,455:new_game_panel carl-panel-back:28,455:empty_list \
    carl-new-game-panel-again:265,40:new_game_panel carl-address-page-again:160,400:address_page \
    carl-address-page-keyboard:160,206:keyboard_up
keys bob@example.org
click 280 240
after 30
click 160 267
answered carl-game-hud 60 in_play
grep -q "^Online play: a new game against bob " "$view/window"
check carl-plays-bob $? "$(grep "^Online play" "$view/window")"

for name in ann bob carl; do
    ! grep -q Exception "$work/$name/window"
    check "$name-no-exception" $? "$(grep -m3 -A3 Exception "$work/$name/window")"
done

finish vexil-online-window
