#!/usr/bin/env bash
# An invitation by mail from the online games screen of the shipped game,
# headless, by the player's own replayed taps, against a game server of the
# test's own: the player (her account made by a player run) taps through
# the main menu's online button to the screen, its new-game button, the
# panel's address-book option, a contact in the picker and Send in the
# composer; an invitation mail to that contact lies in the outbox, its body
# the HTML invitation that names the player. Then the panel's e-mail
# option: an address typed on the on-screen keyboard and sent is looked up
# on the server, which knows it as Bob's (registered as his profile does),
# and after the found player's prompt the game against Bob starts: the
# client asks for his details and the tower level loads. An address that
# two players share lists them to choose from. An address that
# nobody registered brings the offer to invite by mail, and its Yes the
# invitation mail to that address. An address typed as the account
# screen's second text is found the same way.
# Usage: vexil-invite-test.sh VEXIL DATA_FOLDER OBSERVER_DATA_FOLDER VEXIL_SERVER FRAME_CHECK
set -u
vexil="$1"
data="$2"
observer_data="$3"
server_program="$4"
frame_check="$5"
here="$(dirname "$0")"
. "$here/checks.sh"

secret="invite-secret"
printf 'secret = %s\npoll_interval = 5\n' "$secret" >"$work/server.conf"
. "$here/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0
check server-start $? "$(cat "$work/server-out" "$work/server-err")"

mkdir -p "$work/ann"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dee Example\r\nEMAIL:dee@example.org\r\nEND:VCARD\r\n' >"$work/contacts.vcf"
cat >"$work/ann/settings.conf" <<SETTINGS
async_host_root = http://127.0.0.1:$port/
signing_secret = $secret
reachability = reachable
contacts_file = $work/contacts.vcf
mail_outbox = $work/outbox
SETTINGS
folders="XDG_CONFIG_HOME=$work/ann/config XDG_DATA_HOME=$work/ann/data XDG_CACHE_HOME=$work/ann/cache"
share_driver_shaders "$work/ann/cache"
: >"$work/none.replay"

# Ann's account, made by a player run of the observer's level.
register_observed ann register-status "$work/register"
cp -a "$work/ann" "$work/ann-registered"

# The welcome notice's OK (frame 100), the main menu's online button (120),
# the screen's new-game button (300), the address-book option (340), the
# contact in the picker (380) and the composer's Send (420).
{ tap 100 160 272; tap 120 142 171; tap 300 265 40; tap 340 160 177; tap 380 160 108; tap 420 266 62; } \
    >"$work/invite.replay"
# shellcheck disable=SC2086
env $folders "$vexil" --data "$data" --headless --draw-screenshots-only \
    --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after 450 \
    --settings "$work/ann/settings.conf" --input-replay "$work/invite.replay" --screenshot "$work/invite.png" \
    >"$work/invite" 2>&1 </dev/null
status=$?
test $status = 0 && ! grep -q Exception "$work/invite"
check invite-run $? "exit $status: $(grep -m3 -A3 Exception "$work/invite"; tail -5 "$work/invite")"

python3 - "$work/outbox" <<'PY'
import email, os, sys
outbox = sys.argv[1]
mails = sorted(os.listdir(outbox)) if os.path.isdir(outbox) else []
if len(mails) != 1:
    print("FAILED: one mail in the outbox: %s" % mails)
    sys.exit(1)
message = email.message_from_bytes(open(os.path.join(outbox, mails[0]), "rb").read())
body = message.get_payload(decode=True).decode()
problems = []
if message["To"] != "dee@example.org":
    problems.append("to the picked contact: %s" % message["To"])
if message["Subject"] != "An invitation to Vexil" or message.get_content_type() != "text/html":
    problems.append("the HTML invitation: %s %s" % (message["Subject"], message.get_content_type()))
if "<b>ann</b> invites you" not in body.lower():
    problems.append("the body names the player: %s" % body)
for p in problems:
    print("FAILED:", p)
sys.exit(1 if problems else 0)
PY
check invitation-mail $? "see above"

# Bob's account and his address, as his profile registers it.
# Cid and Dan share a family address.
seed_server account:bob address:bob:bob@example.org \
    account:cid account:dan address:cid:team@example.org address:dan:team@example.org
player_id() { # name
    python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT id FROM players WHERE name = ?", (sys.argv[2],)).fetchone()[0])' "$work/games.db" "$1"
}
bob_id="$(player_id bob)"

# Ann's folders as her account left them (the welcome notice comes again).
rm -rf "$work/ann"
cp -a "$work/ann-registered" "$work/ann"
# The new-game button (300), the e-mail option (340), the address field
# (360), the address typed and the keyboard done, Send (400); the prompt
# stands 3 s, then the game starts.
{ tap 100 160 272; tap 120 142 171; tap 300 265 40; tap 340 160 387; tap 360 160 206
  printf '370 text Bob@Example.org\n371 keyboard done\n'; tap 400 160 267; } >"$work/address.replay"
# shellcheck disable=SC2086
env $folders "$vexil" --data "$data" --headless --draw-screenshots-only \
    --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after 1000 \
    --settings "$work/ann/settings.conf" --input-replay "$work/address.replay" --screenshot "$work/address.png" \
    >"$work/address" 2>&1 </dev/null
status=$?
test $status = 0 && ! grep -q Exception "$work/address"
check address-run $? "exit $status: $(grep -m3 -A3 Exception "$work/address"; tail -5 "$work/address")"
grep -q "Online play: a new game against bob (player $bob_id)" "$work/address"
check address-found $? "$(grep -i "online\|popup" "$work/address" | tail -5)"
# The tower level plays: the sky stands on both sides of the tower where
# the online screen showed its wooden background.
"$frame_check" region "$work/address.png" 24 "285,140,20,20=140,189,237" "10,290,20,20=140,189,237" >/dev/null
check address-game-plays $? "$("$frame_check" region "$work/address.png" 24 "285,140,20,20=140,189,237" \
    "10,290,20,20=140,189,237" 2>&1 | tail -3)"

# Two players have the family address: after the prompt they are listed,
# and a tap on Dan's entry (660) starts the game against him.
rm -rf "$work/ann"
cp -a "$work/ann-registered" "$work/ann"
{ sed 's/Bob@Example.org/team@example.org/' "$work/address.replay"; tap 660 160 350; } >"$work/team.replay"
# shellcheck disable=SC2086
env $folders "$vexil" --data "$data" --headless --draw-screenshots-only \
    --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after 700 \
    --settings "$work/ann/settings.conf" --input-replay "$work/team.replay" >"$work/team" 2>&1 </dev/null
status=$?
test $status = 0 && ! grep -q Exception "$work/team"
check team-run $? "exit $status: $(grep -m3 -A3 Exception "$work/team"; tail -5 "$work/team")"
grep -q "Online play: a new game against dan (player $(player_id dan))" "$work/team"
check team-chosen $? "$(grep -i "online" "$work/team" | tail -5)"

# Nobody has Carl's address: the offer's Yes (460) and the composer's Send
# (500) put an invitation to him in the outbox.
rm -rf "$work/ann"
cp -a "$work/ann-registered" "$work/ann"
{ sed 's/Bob@Example.org/carl@example.org/' "$work/address.replay"; tap 460 240 302; tap 500 266 62; } \
    >"$work/nobody.replay"
# shellcheck disable=SC2086
env $folders "$vexil" --data "$data" --headless --draw-screenshots-only \
    --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after 540 \
    --settings "$work/ann/settings.conf" --input-replay "$work/nobody.replay" >"$work/nobody" 2>&1 </dev/null
status=$?
test $status = 0 && ! grep -q Exception "$work/nobody"
check nobody-run $? "exit $status: $(grep -m3 -A3 Exception "$work/nobody"; tail -5 "$work/nobody")"
python3 - "$work/outbox" <<'PY'
import email, os, sys
outbox = sys.argv[1]
mails = [email.message_from_bytes(open(os.path.join(outbox, m), "rb").read()) for m in sorted(os.listdir(outbox))]
to_carl = [m for m in mails if m["To"] == "carl@example.org"]
ok = len(to_carl) == 1 and to_carl[0]["Subject"] == "An invitation to Vexil"
sys.exit(0 if ok else print("FAILED: one invitation to carl@example.org: %s" % [(m["To"], m["Subject"]) for m in mails]) or 1)
PY
check nobody-invited $? "see above"

# Eve signs up on the online account screen, her address typed there as
# its second text (the social network's offer declined at 440, the name
# field at 460, the second field at 480, confirm at 500): Ann's search by
# that address finds her as Bob's is found.
{ tap 100 160 272; tap 120 131 173; tap 440 80 273; tap 460 157 208; printf '470 text eve\n471 keyboard done\n'
  tap 480 157 276; printf '490 text Eve@Example.org\n491 keyboard done\n'; tap 500 160 331; } >"$work/eve.replay"
share_driver_shaders "$work/eve/cache"
XDG_CONFIG_HOME="$work/eve/config" XDG_DATA_HOME="$work/eve/data" XDG_CACHE_HOME="$work/eve/cache" "$vexil" \
    --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after 1100 \
    --settings "$work/ann-registered/settings.conf" --input-replay "$work/eve.replay" >"$work/eve.out" 2>&1 </dev/null
status=$?
test $status = 0 && ! grep -q Exception "$work/eve.out"
check eve-run $? "exit $status: $(grep -m3 -A3 Exception "$work/eve.out"; tail -5 "$work/eve.out")"
rm -rf "$work/ann"
cp -a "$work/ann-registered" "$work/ann"
sed 's/Bob@Example.org/eve@example.org/' "$work/address.replay" >"$work/eve-search.replay"
# shellcheck disable=SC2086
env $folders "$vexil" --data "$data" --headless --draw-screenshots-only \
    --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after 700 \
    --settings "$work/ann/settings.conf" --input-replay "$work/eve-search.replay" >"$work/eve-search" 2>&1 </dev/null
status=$?
test $status = 0 && ! grep -q Exception "$work/eve-search"
check eve-search-run $? "exit $status: $(grep -m3 -A3 Exception "$work/eve-search"; tail -5 "$work/eve-search")"
grep -q "Online play: a new game against eve (player $(player_id eve))" "$work/eve-search"
check account-screen-address-found $? "$(grep -i "online" "$work/eve-search" | tail -5)"

# The address page: its empty field shows a box (a white face in a rim of
# the field's dark text colour) over the page's wooden background. Back
# (400, the button at the bottom left, under the drawn keyboard: the system
# takes the keyboard away first, without Done) with the field's keyboard
# not done lets go of it: the e-mail option again (440) shows the field
# empty, and what is typed then (460) does not reach it.
field_rim=102,66,40 field_face=255,255,255 back="28 455"
page_runs() { # name frames replay
    rm -rf "$work/ann"
    cp -a "$work/ann-registered" "$work/ann"
    # shellcheck disable=SC2086
    env $folders "$vexil" --data "$data" --headless --draw-screenshots-only \
        --fixed-fps 60 --seed 1 --resolution 320x480 \
        --quit-after "$2" --settings "$work/ann/settings.conf" --input-replay "$3" --screenshot "$work/$1.png" \
        >"$work/$1" 2>&1 </dev/null
    local status=$?
    test $status = 0 && ! grep -q Exception "$work/$1"
    check "$1-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$1"; tail -5 "$work/$1")"
}
{ tap 100 160 272; tap 120 142 171; tap 300 265 40; tap 340 160 387; } >"$work/field.replay"
page_runs field 380 "$work/field.replay"
"$frame_check" region "$work/field.png" 24 "40,190,240,2=$field_rim" "44,196,232,20=$field_face" >/dev/null
check field-box $? "$("$frame_check" region "$work/field.png" 24 "40,190,240,2=$field_rim" \
    "44,196,232,20=$field_face" 2>&1 | tail -3)"
{ cat "$work/field.replay"; tap 360 160 206; printf '370 text abc@example.org\n399 keyboard hide\n'; tap 400 $back
  tap 440 160 387; printf '460 text zz\n'; } >"$work/back.replay"
page_runs back 480 "$work/back.replay"
"$frame_check" differ "$work/back.png" "$work/field.png" "40,190,240,32<2" >/dev/null
check back-field-empty $? "$("$frame_check" differ "$work/back.png" "$work/field.png" "40,190,240,32<2" 2>&1)"

finish vexil-invite
