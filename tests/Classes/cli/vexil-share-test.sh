#!/usr/bin/env bash
# Screenshot sharing in the game level, headless at 320 x 480, by the
# player's own taps (an input replay; the observer only logs the play and the
# share panel's own state), with a settings file that names the mail outbox
# and the photo album:
# - the screenshot button starts a share with time stopped: the next frame is
#   written as "LastScreenGrab.jpg" (the frame's pixels within JPEG
#   tolerance), the flash peaks once, and the panel shows the picture (a
#   320 x 480 thumbnail) and its buttons;
# - mail: the module's composer comes up over the game and its Send writes
#   an .eml into the outbox that carries that JPEG; the panel reads and
#   acknowledges the result;
# - album: the JPEG is copied into the album folder;
# - social network: logged out and no social network set, the post's
#   log-in fails and the panel says so (message 3, closed by its OK) and
#   posts nothing; against vexil-server's social service,
#   logged in by the network's log-in return link, the picture is uploaded
#   at once, and logged out, the log-in dialog's "Log In" logs in and the
#   waiting picture goes up then: each time the server lists one upload and
#   serves back the very JPEG of the tower;
# - the close button ends the share (time runs again) and its release reaches
#   nothing else.
# Without an outbox, mail shows message 1; while it shows the album button
# does nothing, and its OK button closes it.
# Usage: vexil-share-test.sh VEXIL FRAME_CHECK DATA_FOLDER VEXIL_SERVER
set -u
vexil="$1"
frame_check="$2"
data="$3"
server="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

# The panel's buttons on the 320 x 480 screen (GUI points, y down): mail,
# social network and album in a row at 55 % of the panel, close at its
# bottom right; the message box's OK below its text; the composer's Send at
# the right of its bar.
# (The album is tapped below the OK button's band, which spans the panel.)
shot="25 455" mail="74 294" social="160 294" album="246 315" close="262 414" ok="160 268" send="266 62"
# The social network's log-in dialog's "Log In" button.
login="228 289"

run() { # name frames settings replay [options...]
    local name="$1" frames="$2" settings="$3" replay="$4"
    shift 4
    rm -rf "$work/$name.home"
    mkdir -p "$work/$name.home"
    share_driver_shaders "$work/$name.home/cache"
    env VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 XDG_DATA_HOME="$work/$name.home/data" \
        XDG_CONFIG_HOME="$work/$name.home/config" XDG_CACHE_HOME="$work/$name.home/cache" \
        "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" \
        --settings "$settings" --input-replay "$replay" --screenshot "$work/$name.png" "$@" >"$work/$name" 2>&1 \
        </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-no-exception" $? "$(grep -A3 Exception "$work/$name" | head -8)"
}

tap() { # frame x y
    printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" "$(($1 + 1))" "$2" "$3"
}

cat >"$work/share.conf" <<EOF
mail_outbox = $work/outbox
album_folder = $work/album
EOF
{ tap 60 $shot; tap 100 $mail; tap 110 $send; tap 130 $album; tap 150 $social; tap 160 $ok; tap 170 $close; } \
    >"$work/share.replay"
# Frames of the run: the one the capture took (the one after the tap's),
# the panel, and the mail composer over the game (its page, its Send
# button).
run share 200 "$work/share.conf" "$work/share.replay" --screenshot-at "62:$work/captured.png" \
    --screenshot-at "90:$work/panel.png" --screenshot-at "105:$work/composer.png"

jpeg="$(find "$work/share.home" -name LastScreenGrab.jpg | head -1)"
test -n "$jpeg" && test "$(head -c 3 "$jpeg" | od -An -tx1 | tr -d ' ')" = ffd8ff
check screenshot-written $? "no JPEG screenshot: $(find "$work/share.home" | head -20)"
# Within JPEG tolerance over the whole frame, and band by band at its top and
# bottom (a picture upside down would differ there by far more).
"$frame_check" differ "$jpeg" "$work/captured.png" 0,0,320,480\<8 0,0,320,60\<10 0,420,320,60\<10
check screenshot-is-the-frame $? "the JPEG is not the frame after the tap, top row on top"
"$frame_check" differ "$work/panel.png" "$work/captured.png" 50,270,50,40\>30 140,270,40,40\>30 225,270,40,40\>30
check panel-drawn $? "the panel's buttons do not show"
# The panel is one board: under its top, where stacked pieces left an empty
# bar and a gap over the dimmed game, the board's wood shows.
"$frame_check" region "$work/panel.png" 45 "50,88,30,6=186,143,96" >/dev/null
check panel-one-board $? "$("$frame_check" region "$work/panel.png" 45 "50,88,30,6=186,143,96" 2>&1 | tail -1)"
"$frame_check" pixels "$work/composer.png" 8 315,300=245,245,247 5,300=245,245,247 300,50=64,115,217
check composer-drawn $? "the mail composer does not show over the game"

python3 - "$work/share" "$jpeg" "$work/outbox" "$work/album" <<'PY'
import email, json, os, sys
log, jpeg, outbox, album = sys.argv[1:5]
rows = [json.loads(l) for l in open(log, errors="replace") if l.startswith('{"observation"')]
picture = open(jpeg, "rb").read()
failures = []

def expect(ok, message):
    if not ok:
        failures.append(message)

share = [(r["frame"], r["open"], r["timeScale"]) for r in rows if r["observation"] == "share"]
expect(share == [(62, True, 0), (172, False, 1)],
       "the share opens with the screenshot button's release, time stopped, and the close button ends it: %s" % share)
states = [r for r in rows if r["observation"] == "shareState"]
course = []
for r in states:
    if not course or course[-1] != r["state"]:
        course.append(r["state"])
expect(course[:5] == [0, 1, 2, 3, 4] or course[:4] == [1, 2, 3, 4],
       "capture, flash, thumbnail, panel: %s" % course)
expect(max(r["flashPeaks"] for r in states) == 1, "the flash peaks once: %s" % states)
panel = [r for r in states if r["state"] == 4]
expect(panel and panel[0]["image"] == "320x480", "the thumbnail is the 320 x 480 picture: %s" % panel[:1])
expect(any(r["mailPending"] for r in states) and not states[-1]["mailPending"],
       "the mail's result is read and acknowledged: %s" % states)
expect(any(r["publishPending"] for r in states) and not states[-1]["publishPending"],
       "the post waits for the log-in and is dropped when it fails: %s" % states)
expect(any(r["message"] == 3 for r in states) and states[-1]["message"] == 0,
       "the failed log-in is said (message 3) until its OK: %s" % [r["message"] for r in states])
pushes = [r for r in rows if r["observation"] == "push" and r["frame"] > 1]
expect(not pushes, "no tap of the share reached the tower: %s" % pushes)

mails = sorted(os.listdir(outbox)) if os.path.isdir(outbox) else []
expect(len(mails) == 1 and mails[0].endswith(".eml"), "one mail in the outbox: %s" % mails)
if mails:
    message = email.message_from_bytes(open(os.path.join(outbox, mails[0]), "rb").read())
    parts = {p.get_content_type(): p for p in message.walk()}
    expect(message["Subject"] == "My Vexil tower" and message["To"] is None,
           "the share mail's subject, no recipient: %s %s" % (message["Subject"], message["To"]))
    attached = parts.get("image/jpeg")
    expect(attached is not None and attached.get_payload(decode=True) == picture,
           "the mail carries the screenshot JPEG")
    html = parts.get("text/html")
    expect(html is not None and "18 layers" in html.get_payload(decode=True).decode(),
           "the tower game's body names the tower's height")
pictures = sorted(os.listdir(album)) if os.path.isdir(album) else []
expect(pictures == ["Screenshot-1.jpg"] and open(os.path.join(album, pictures[0]), "rb").read() == picture,
       "the album holds the screenshot: %s" % pictures)
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check share-course $? "see above"

# Without an outbox: message 1; the album button under it does nothing; OK
# closes it, and then the album button acts.
cat >"$work/nomail.conf" <<EOF
album_folder = $work/album2
EOF
{ tap 60 $shot; tap 100 $mail; tap 110 $album; tap 120 $ok; tap 130 $album; } >"$work/nomail.replay"
run nomail 140 "$work/nomail.conf" "$work/nomail.replay"
python3 - "$work/nomail" "$work/album2" <<'PY'
import json, os, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
states = [(r["frame"], r["message"]) for r in rows if r["observation"] == "shareState"]
shown = [f for f, m in states if m == 1]
closed = [f for f, m in states if m == 0 and shown and f > shown[0]]
album = sorted(os.listdir(sys.argv[2])) if os.path.isdir(sys.argv[2]) else []
ok = shown and shown[0] == 102 and closed and closed[0] == 122 and album == ["Screenshot-1.jpg"]
if not ok:
    print("FAILED: message 1 at 102 until OK at 122, then one album copy: %s %s" % (states, album))
sys.exit(0 if ok else 1)
PY
check no-mail-message $? "see above"
grep -qx "Contacts and mail: no address book (no contacts_file setting), no mail (no mail_outbox setting)" "$work/nomail"
check no-mail-announced $? "$(grep -i 'contacts' "$work/nomail")"

# The social network: vexil-server's social service, one seeded player.
app_id=123456789012345
printf '{ "me": "100", "people": [ {"id": "100", "name": "Robin", "friends": []} ] }\n' >"$work/seed.json"
printf 'secret = share-player-test\n' >"$work/server.conf"
server_program="$server"
. "$(dirname "$0")/game-server.sh"
trap 'stop_game_server; rm -rf "$work"' EXIT
start_game_server 127.0.0.1:0 --social-seed "$work/seed.json"
check server $? "no port from the server: $(cat "$work/server-out" "$work/server-err")"
root="http://127.0.0.1:$port/social"
printf 'reachability = reachable\nsocial_graph_root = %s/graph/\nsocial_app_id = %s\n' "$root" "$app_id" \
    >"$work/social.conf"

# The uploads the server lists in its log since a line (one), and the photo
# it serves back under the upload's number: the run's JPEG of the tower.
uploaded() { # name first-line
    local name="$1" from="$2" shot count
    shot="$(find "$work/$name.home" -name LastScreenGrab.jpg | head -1)"
    test -n "$shot"
    check "$name-screenshot" $? "no JPEG screenshot: $(find "$work/$name.home" | head -20)"
    sleep 0.3
    count="$(tail -n +"$from" "$work/server-out" |
        grep -c '^vexil-server: social POST /social/graph/method/photos.upload 200$')"
    test "$count" = 1
    check "$name-one-upload" $? "$(tail -n +"$from" "$work/server-out")"
    python3 - "$root" "$shot" "$(grep -c 'photos.upload 200$' "$work/server-out")" <<'PY'
import sys, urllib.request
root, shot, number = sys.argv[1], sys.argv[2], int(sys.argv[3])
served = urllib.request.urlopen("%s/graph/photos/%d" % (root, number)).read()
picture = open(shot, "rb").read()
if served != picture:
    print("FAILED: photo %d is not the run's JPEG (%d bytes against %d)" % (number, len(served), len(picture)))
    sys.exit(1)
PY
    check "$name-upload-is-the-tower" $? "see above"
}

# Logged in by the network's log-in return link: the post goes on the panel
# frame after the tap.
token="$(python3 - "$root" "$app_id" <<'TOKEN'
import json, sys, urllib.request
reply = urllib.request.urlopen(sys.argv[1] + "/graph/oauth/access_token",
                               data=("client_id=" + sys.argv[2] + "&scope=email").encode())
print(json.load(reply)["access_token"])
TOKEN
)"
test -n "$token"
check token $? "no token from the server"
{ tap 60 $shot; tap 100 $social; } >"$work/posted.replay"
lines=$(($(wc -l <"$work/server-out") + 1))
run posted 400 "$work/social.conf" "$work/posted.replay" \
    --open-url "fb$app_id://authorize#access_token=$token&expires_in=3600"
uploaded posted "$lines"
python3 - "$work/posted" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
pending = [(r["frame"], r["publishPending"]) for r in rows if r["observation"] == "shareState"]
changes = [c for i, c in enumerate(pending) if i == 0 or pending[i - 1][1] != c[1]]
asked = [f for f, p in changes if p]
gone = [f for f, p in changes if not p and asked and f > asked[0]]
ok = len(asked) == 1 and gone and gone[0] == asked[0] + 1
if not ok:
    print("FAILED: logged in, the post goes on the panel frame after the tap: %s" % changes)
sys.exit(0 if ok else 1)
PY
check posted-at-once $? "see above"

# Logged out: the post asks for the log-in, whose dialog's "Log In" (130)
# logs in; the waiting picture goes up after that, the panel still open.
{ tap 60 $shot; tap 100 $social; tap 130 $login; } >"$work/login.replay"
lines=$(($(wc -l <"$work/server-out") + 1))
run login 450 "$work/social.conf" "$work/login.replay"
uploaded login "$lines"
test "$(tail -n +"$lines" "$work/server-out" | grep -c "oauth/access_token 200")" = 1
check login-logged-in $? "$(tail -n +"$lines" "$work/server-out")"
python3 - "$work/login" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
pending = [(r["frame"], r["publishPending"], r["state"]) for r in rows if r["observation"] == "shareState"]
changes = [c for i, c in enumerate(pending) if i == 0 or pending[i - 1][1] != c[1]]
asked = [f for f, p, s in changes if p]
gone = [(f, s) for f, p, s in changes if not p and asked and f > asked[0]]
ok = len(asked) == 1 and asked[0] == 102 and gone and gone[0][0] > 131 and gone[0][1] == 4
if not ok:
    print("FAILED: the post waits from the tap until after the log-in, then goes with the panel open: %s" % changes)
sys.exit(0 if ok else 1)
PY
check login-post-waits-then-goes $? "see above"
! grep -qF "$token" "$work/posted" "$work/login"
check token-unprinted $? "the access token is printed"

finish vexil-share
