# Sourced by the front-end frame-time scripts: the player's taps from start-up
# to each front-end screen and into play in the shipped game, from a fresh
# profile (the welcome notice's OK first, then the menu left to idle until
# frame 300, as a player reads it).

# name | the frame of the tap that opens it (0 for the menu, which no tap
# opens) | taps (frame:x,y in 320 x 480 units).
screen_taps=(
    "menu|0|100:160,272"
    "setup|300|100:160,272 300:119,270"
    "settings|300|100:160,272 300:155,448"
    "leaderboard|300|100:160,272 300:95,388"
    "achievements|400|100:160,272 300:95,388 400:288,428"
    "shop|400|100:160,272 300:119,270 400:266,447"
    "online|300|100:160,272 300:140,171"
    "play|620|100:160,272 300:200,220 400:266,447 620:160,240"
)

# write_screen_replay TAPS SCALE FILE: the replay of TAPS (as in the table)
# at SCALE times 320 x 480, each a touch down at its frame and up the next.
write_screen_replay() {
    local tap frame xy x y
    : >"$3"
    for tap in $1; do
        frame=${tap%%:*} xy=${tap#*:}
        x=$((${xy%,*} * $2)) y=$((${xy#*,} * $2))
        printf '%d touch down 0 %d %d\n%d touch up 0 %d %d\n' "$frame" "$x" "$y" $((frame + 1)) "$x" "$y" >>"$3"
    done
}
