#!/usr/bin/env bash
# The advertising client's house card in the shipped game, headless at
# 320 x 480, by the player's own replayed input: the application sent away
# and brought back at the main menu shows the card (the other game's title,
# emblem and page in the front end's pop-up panel) over the menu; a tap
# anywhere closes it and is taken by the card, not by the menu button under
# it. Brought back during play, the request is logged and no card is drawn.
# Installations, requests and the one-time app-open ping are lines of the
# analytics log; the ping's marker file keeps it from being sent again.
# With "ads = off" nothing of it happens.
# Usage: vexil-house-card-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

printf 'ads = on\n' >"$work/on.conf"
printf 'ads = off\n' >"$work/off.conf"

# Only the last frame, the one written, is drawn.
run() { # name frames settings replay [home]: the profile in $work/HOME (default NAME)
    run_shipped "$1" "$work/${5:-$1}" "$2" "$4" --settings "$3" --draw-screenshots-only --screenshot "$work/$1.png"
}
log_lines() { # home: the advertising lines of its analytics log
    grep -h '"advertising"' "$work/$1/cache/vexil/analytics.jsonl" 2>/dev/null
}

# Away at frame 60, back at 62; a tap at frame 90 on the welcome notice's
# OK (which closes the notice when nothing lies over it).
printf '60 app resign\n62 app active\n' >"$work/away.replay"
printf '60 app resign\n62 app active\n90 touch down 0 160 272\n91 touch up 0 160 272\n' >"$work/tap.replay"
printf '90 touch down 0 160 272\n91 touch up 0 160 272\n' >"$work/menu-tap.replay"
: >"$work/none.replay"
run menu 80 "$work/on.conf" "$work/none.replay"
run card 80 "$work/on.conf" "$work/away.replay"
run closed 110 "$work/on.conf" "$work/tap.replay"
run menu-after 110 "$work/on.conf" "$work/none.replay"
run menu-tapped 110 "$work/on.conf" "$work/menu-tap.replay"
run off 80 "$work/off.conf" "$work/away.replay"

# The card: the pop-up panel's frame over the middle of the menu, the title
# at its top; the menu's corners show through the dimming unchanged in hue.
"$frame_check" differ "$work/card.png" "$work/menu.png" "40,80,240,300>20" >/dev/null
check card-drawn $? "$("$frame_check" differ "$work/card.png" "$work/menu.png" "40,80,240,300>20" 2>&1)"
"$frame_check" region "$work/card.png" 8 "60,150,200,60!0,0,0" "30,100,260,280!0,0,0" >/dev/null
check card-pictures $? "$("$frame_check" region "$work/card.png" 8 "60,150,200,60!0,0,0" 2>&1 | tail -3)"
# Closed by the tap, which the menu never saw: the frame is the untouched
# menu's, the notice still there, and not the one the tap on OK leads to.
"$frame_check" compare "$work/closed.png" "$work/menu-after.png" 6 >/dev/null
check card-closed $? "$("$frame_check" compare "$work/closed.png" "$work/menu-after.png" 6 2>&1 | tail -3)"
"$frame_check" differ "$work/menu-tapped.png" "$work/menu-after.png" "0,0,320,480>2" >/dev/null
check tap-reaches-menu $? "the tap on the notice's OK changes nothing without the card"
# With the client off: no card and no log lines.
"$frame_check" compare "$work/off.png" "$work/menu.png" 6 >/dev/null
check off-no-card $? "$("$frame_check" compare "$work/off.png" "$work/menu.png" 6 2>&1 | tail -3)"
[ -z "$(log_lines off)" ] && [ ! -e "$work/off/data/vexil/Documents/admob_app_open" ]
check off-no-lines $? "$(log_lines off)"

# The log of the card's run: the ping at launch, then at the return the
# installation and the shown interstitial.
lines="$(log_lines card)"
grep -q '"advertising":"app_open".*"request":"/f0?isu=[0-9A-F]\{32\}&md5=1&app_id=vexil-house"' <<<"$lines" &&
    grep -q '"advertising":"install","app_id":"vexil-house"' <<<"$lines" &&
    grep -q '"advertising":"interstitial","shown":true' <<<"$lines"
check card-logged $? "$lines"
marker="$(find "$work/card/data" -name admob_app_open)"
[ -n "$marker" ] && [ ! -s "$marker" ]
check ping-marker $? "no empty marker file: $(find "$work/card/data")"
# The next launch of the same installation sends no ping.
run again 80 "$work/on.conf" "$work/none.replay" card
[ "$(log_lines card | grep -c '"app_open"')" = 1 ]
check ping-once $? "$(log_lines card)"

# During play: the tower game's button, its play button, the first touch
# after the load starts play (frame 172); away and back at 200 and 202.
printf '50 touch down 0 200 220\n51 touch up 0 200 220\n130 touch down 0 266 447\n136 touch up 0 266 447\n170 touch down 0 4 240\n171 touch up 0 4 240\n' >"$work/play.replay"
{ cat "$work/play.replay"; printf '200 app resign\n202 app active\n'; } >"$work/play-away.replay"
run play-away 215 "$work/on.conf" "$work/play-away.replay"
run play-away-off 215 "$work/off.conf" "$work/play-away.replay"
grep -q '"advertising":"interstitial","reason":"in play","shown":false' <<<"$(log_lines play-away)"
check play-refused $? "$(log_lines play-away)"
"$frame_check" compare "$work/play-away.png" "$work/play-away-off.png" 6 >/dev/null
check play-no-card $? "$("$frame_check" compare "$work/play-away.png" "$work/play-away-off.png" 6 2>&1 | tail -3)"

finish vexil-house-card-test
