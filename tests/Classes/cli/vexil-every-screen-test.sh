#!/usr/bin/env bash
# Hurried input at every screen of the shipped game, headless at 320 x 480
# by replayed taps and keys, as one table of steps a screen at a time:
# - each step is played twice, in two runs of the same route: once with
#   single taps and once with each tap on a button doubled (a second tap
#   three frames later); the pictures at the end of every step must be the
#   same in both runs (a doubled tap leaves exactly one effect: one screen
#   opened, one message, one page back, never two);
# - Escape at every screen, in both runs: the picture after it must be the
#   screen's own (Escape does nothing) or the one the table says its back
#   leads to, and the route goes on from there (nothing holds the input);
# - the window's close at every screen: a short run from a seasoned profile
#   (the one the route left) to the screen, which ends there as a closed
#   window ends the player (its termination, the same call): the player
#   ends with status 0 and no exception, and the profile it leaves parses
#   whole, checksum and all, with the coins and the scores it had before.
# The front end's route and the game's route (into play from a fresh
# profile: the share panel, its messages, the pause panel and its
# restarts, quit) are two pairs of runs; the closes run two at a time.
# Usage: vexil-every-screen-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

# A player's own folders under HOME, with the settings every test's
# player starts with.
new_home() { mkdir -p "$1/config/vexil" && printf '%s\n' "$shared_settings" >"$1/config/vexil/settings.conf"; }

# A route's step: NAME|ACTION|EXPECTED[|FRAMES]. ACTION is x,y (a tap on
# a button, doubled in the hurried run), p:x,y (a tap never doubled),
# or esc (the Escape key). The board's switch is tapped once only, since
# a second tap 50 ms later meets what its first one brought, at the same
# place, and takes it (two taps switch twice). The news page's close is
# doubled: the main menu's Settings lies under it, and must not open. The share
# panel's Mail, Post and its message's OK lie over each other, and are
# doubled: a message must stand, and a closed one not come again.
# EXPECTED is new (the picture differs from the step before's: something
# came) or the name of an earlier step whose picture this one's must be
# (the screen came back, or stayed). Each step runs 90 frames (or
# FRAMES), its picture taken on its last.
front_route=(
    "settings|155,448|new"
    "settings-esc|esc|menu"
    "settings-again|155,448|settings"
    "sound|160,137|new"
    "sound-esc|esc|settings"
    "privacy|160,182|new"
    "privacy-esc|esc|privacy"
    "log-in|248,311|new"
    "log-in-ok|160,272|privacy"
    "privacy-back|29,455|settings"
    "names|160,227|new"
    "log-out|110,328|new"
    "log-out-esc|esc|log-out"
    "log-out-no|80,272|names"
    "names-esc|esc|settings"
    "help|160,272|new"
    "topic|160,137|new"
    "topic-esc|esc|help"
    "help-esc|esc|settings"
    "about|160,317|new"
    "about-esc|esc|settings"
    "settings-back|29,455|menu"
    "scores|95,388|new"
    "device-tab|205,101|new"
    "board|p:230,35|new"
    "achievements|288,428|new"
    "achievements-esc|esc|new"
    "achievements-again|288,428|achievements"
    "achievements-back|28,455|achievements-esc"
    "scores-esc|esc|menu"
    "target-setup|131,279|new"
    "shop|266,447|new"
    "shop-esc|esc|shop"
    "shop-back|28,455|target-setup"
    "target-setup-esc|esc|menu"
    "tower-setup|218,228|new"
    "tower-setup-back|28,455|menu"
    "tower-setup-again|218,228|tower-setup"
    "tower-setup-esc|esc|menu"
    "two-setup|228,325|new"
    "two-setup-esc|esc|menu"
    "two-setup-again|228,325|two-setup"
    "two-setup-back|28,455|menu"
    "more|267,428|new"
    "more-back|160,455|menu"
    "more-again|267,428|more"
    "more-esc|esc|menu"
    "online|142,171|new|180"
    "online-esc|esc|online"
    "account|80,272|new"
    "account-esc|esc|account"
    "account-back|28,455|menu"
)
# The game's route from a fresh profile: into play, the first game's
# tutorial followed (the block it shows selected, pushed out, dropped on
# top, the next one selected) and that block let go by a tap on the sky;
# the camera button's share panel, Mail and Post each with its message
# (no mail, no social network here) and its OK, Escape (the panel goes),
# the panel again and its close; the pause panel, its restart and its
# restart with hints, Escape (pause) and Escape (resume), the pause
# panel's quit.
game_route=(
    "share|25,455|new"
    "mail|74,294|new"
    "mail-ok|160,268|share"
    "post|160,294|new"
    "post-ok|160,268|share"
    "share-esc|esc|tutorial-done"
    "share-again|25,455|share"
    "share-close|262,414|share-esc"
    "paused|300,20|new"
    "restarted|160,178|new"
    "paused-again|300,20|new"
    "restarted-with-hints|160,225|new"
    "escape-paused|esc|new"
    "escape-resumed|esc|new"
    "paused-to-quit|300,20|escape-paused"
    "quit|160,268|new"
)

# route_replay ROUTE FIRST DOUBLED OUT: the replay lines of a route's steps
# from frame FIRST (DOUBLED 1: taps on buttons doubled), appended to OUT;
# the steps' picture frames in the array $pictures, their names in $names,
# the frame after the last step in $route_end.
route_replay() {
    local -n steps="$1"
    local at="$2" doubled="$3" out="$4" step name action expected length
    pictures=() names=()
    for step in "${steps[@]}"; do
        IFS='|' read -r name action expected length <<<"$step"
        case "$action" in
        esc) escape "$at" ;;
        p:*) action="${action#p:}"; tap "$at" "${action%,*}" "${action#*,}" ;;
        *)
            tap "$at" "${action%,*}" "${action#*,}"
            [ "$doubled" = 1 ] && tap $((at + 3)) "${action%,*}" "${action#*,}"
            ;;
        esac
        at=$((at + ${length:-90}))
        pictures+=($((at - 1)))
        names+=("$name")
    done >>"$out"
    route_end="$at"
}

# same A B: the two pictures alike (the screens at rest; a blinking caret
# or a spinner's turn aside). Two files of the same bytes hold the same
# pixels: their difference is 0, and no frame-check is started for them
# (most pairs a route compares are such, and a start costs more than the
# comparison). The route's pictures' digests are read into $digest by one
# md5sum (digests PICTURE...).
declare -A digest=()
digests() {
    local sum file
    while read -r sum file; do
        digest[$file]="$sum"
    done < <(md5sum "$@" 2>/dev/null)
}
same() {
    if [ -n "${digest[$1]:-}" ] && [ "${digest[$1]}" = "${digest[$2]:-}" ]; then
        echo "the same bytes in both pictures: no difference"
        return 0
    fi
    "$frame_check" differ "$1" "$2" "0,0,320,480<1.5"
}

# play_route NAME ROUTE FIRST START-REPLAY START-NAME: the route run twice
# (taps single, then doubled) after the start's lines, each ending at the
# route's end; then the checks: the two runs' pictures alike step by step,
# and each step's picture as its EXPECTED says (in the single run).
play_route() {
    local label="$1" route="$2" first="$3" start="$4" start_name="$5" run doubled i name expected step
    local -A shot=()
    for doubled in 0 1; do
        run="$label-$doubled"
        new_home "$work/$label-home-$doubled"
        cp "$start" "$work/$run.replay"
        route_replay "$route" "$first" "$doubled" "$work/$run.replay"
        local shots=(--screenshot-at "$((first - 1)):$work/$run-$start_name.png")
        for i in "${!pictures[@]}"; do
            shots+=(--screenshot-at "${pictures[$i]}:$work/$run-${names[$i]}.png")
        done
        run_shipped "$run" "$work/$label-home-$doubled" "$route_end" "$work/$run.replay" --draw-screenshots-only \
            "${shots[@]}"
    done
    local -n steps="$route"
    local before="$start_name"
    digests "$work/$label"-[01]-*.png
    for step in "${steps[@]}"; do
        IFS='|' read -r name _ expected _ <<<"$step"
        if [ "$expected" = new ]; then
            ! same "$work/$label-0-$before.png" "$work/$label-0-$name.png" >"$work/$name.same" 2>&1
            check_said "$name-came" $? "the picture did not change from $before's: " "$work/$name.same"
        else
            same "$work/$label-0-$expected.png" "$work/$label-0-$name.png" >"$work/$name.same" 2>&1
            check_said "$name-shows-$expected" $? "" "$work/$name.same"
        fi
        same "$work/$label-0-$name.png" "$work/$label-1-$name.png" >"$work/$name.doubled" 2>&1
        check_said "$name-doubled-once" $? "the doubled tap left another picture: " "$work/$name.doubled"
        before="$name"
    done
}

# The front end from a fresh profile: the welcome notice's OK, the main
# menu at rest by frame 200.
tap 100 160 272 >"$work/welcome.replay"
play_route front front_route 200 "$work/welcome.replay" menu
# The game: into play from a fresh profile as the game's own way does, the
# tutorial's turn, the block let go.
{ tutorial_turn; tap 780 300 130; } | shipped_replay /dev/stdin "$work/tutorial.replay"
play_route game game_route $((PLAY_OFFSET + 900)) "$work/tutorial.replay" tutorial-done

# The profiles runs left, each checked as it stands: its checksum, then
# every item read in order to the file's end. profile_states NAME=FOLDER...
# writes, for the profile under each folder, its coins, its best games and
# its score tables (the state a close must not lose) to $work/NAME.state,
# or why it does not parse there and in $work/NAME.bad; one interpreter
# reads them all.
profile_states() {
    local entry profile paths=()
    shopt -s globstar nullglob
    for entry in "$@"; do
        profile=("${entry#*=}"/**/Profile.dat)
        paths+=("$work/${entry%%=*}" "${profile[0]:-${entry#*=}/Profile.dat}")
    done
    shopt -u globstar nullglob
    python3 - "$here/../../support" "${paths[@]}" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
import profile_file
def state_of(path):
    try:
        profile = profile_file.parse(profile_file.read(path))
    except OSError as error:
        return False, "no profile: %s" % error
    except ValueError as error:
        return False, "the profile does not parse: %s" % error
    best = [(b.name, b.score, round(b.time, 2), b.period_score, round(b.period_time, 2), b.period) for b in profile.best]
    tables = [[(name, score, round(time, 2)) for name, score, time in board] for board in profile.tables]
    return True, "coins %s best %s tables %s" % (profile.coins, best, tables)
for out, path in zip(sys.argv[1::2], sys.argv[2::2]):
    good, said = state_of(path)
    with open(out + ".state", "w") as f:
        f.write(said + "\n")
    if not good:
        open(out + ".bad", "w").close()
PY
}

# The window's close at every kind of screen (a settings page with its
# keyboard open standing for the others of its screen, the target game's
# setup for the tower's; the routes' runs themselves end on the main
# menu, the front end's leaving the profile checked here first): each
# run starts from a copy of the profile the front end's single run left
# and ends at its last frame on the screen reached by its taps (x,y, 90
# frames apart from frame 150; a tap with a frame count after it, x,y/N,
# is followed by N frames). A run's end at its last frame is the player's
# termination, as a closed window's.
closes=(
    "settings|155,448"
    "log-in-message|155,448 160,182 248,311"
    "name-keyboard|155,448 160,227 130,190"
    "log-out-question|155,448 160,227 110,328"
    "scores|95,388"
    "achievements|95,388 288,428"
    "target-setup|131,279"
    "shop|131,279 266,447"
    "two-setup|228,325"
    "more|267,428"
    "online-question|142,171/180"
    "account|142,171/180 80,272"
    "play|218,228 266,447/240 160,240/120"
    "paused|218,228 266,447/240 160,240/120 300,20"
    "share-panel|218,228 266,447/240 160,240/120 25,455"
)
profile_states base="$work/front-home-0"
[ ! -e "$work/base.bad" ]
check_said base-profile $? "" "$work/base.state"
close_run() { # name taps
    local name="$1" at=150 place frames home="$work/close-$1"
    new_home "$home"
    cp -r "$work/front-home-0/data" "$home/"
    for place in $2; do
        frames="${place#*/}"
        [ "$frames" = "$place" ] && frames=90
        place="${place%/*}"
        tap "$at" "${place%,*}" "${place#*,}"
        at=$((at + frames))
    done >"$work/close-$name.replay"
    run_shipped "close-$name" "$home" "$((at + 30))" "$work/close-$name.replay" --draw-screenshots-only
}
i=0
for entry in "${closes[@]}"; do
    close_run "${entry%%|*}" "${entry#*|}" >"$work/close-${entry%%|*}.checks" &
    i=$((i + 1))
    [ $((i % 2)) = 0 ] && wait
done
wait
states=()
for entry in "${closes[@]}"; do
    states+=("close-${entry%%|*}=$work/close-${entry%%|*}")
done
profile_states "${states[@]}"
IFS= read -r -d '' base_state <"$work/base.state"
for entry in "${closes[@]}"; do
    name="${entry%%|*}"
    # The run's own check, made in the background: nothing said.
    said=""
    IFS= read -r -d '' said <"$work/close-$name.checks"
    [[ $said != *[^$'\n']* ]]
    check_said "close-$name-run" $? "" "$work/close-$name.checks"
    [ ! -e "$work/close-$name.bad" ]
    check_said "close-$name-profile" $? "" "$work/close-$name.state"
    IFS= read -r -d '' state <"$work/close-$name.state"
    [ "$state" = "$base_state" ]
    check "close-$name-kept" $? "before: $base_state after: $state"
done

[ -z "${VEXIL_KEEP_SHOTS:-}" ] || cp "$work"/*.png "$VEXIL_KEEP_SHOTS"/
finish vexil-every-screen
