#!/usr/bin/env bash
# What each draw of a front-end screen's settled frame costs: the shipped
# game, headless, on one core (taskset, the rasteriser without threads of
# its own), the screen reached by the player's own replayed taps from a
# fresh profile (the taps and frames of tools/menu-frame-costs.sh). The
# player must come from a build configured with -DMIREL_DRAW_PROFILE=ON (a
# measuring build: each draw is finished on its own, so that the processor
# time between is that draw's whole cost; never a build to ship or to time
# frames with). Prints, per draw of the frame, the medians over its 40
# frames: vertices, whether it blends, the device texture, the window
# pixels its triangles cover (-1: its vertices are in a buffer object), the
# other GL calls before it (state changes) and its processor time; then the
# frame's draws, pixels, blended pixels and the time of its draws and
# clears; then the medians over the frames of each frame's own draws,
# pixels, blended pixels and draws whose pixels are not known. A draw finished alone costs more than in a frame (the rasteriser
# sets up its tiles for each, and in a frame leaves out what a later opaque
# draw covers; blending showed here at half as dear again as writing, which
# frames did not bear out): compare draws with each other, and builds only
# by tools/menu-frame-costs.sh.
# Usage: [CORE=N] [RESOLUTION=WxH] tools/draw-costs.sh BUILD_DIR SCREEN
# (SCREEN: menu setup settings leaderboard achievements shop online play;
# defaults: the last core, 320x480).
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: [CORE=N] [RESOLUTION=WxH] $0 BUILD_DIR SCREEN" >&2
    exit 2
}
build="$1" screen="$2"
core="${CORE:-$(($(nproc --all) - 1))}"
resolution="${RESOLUTION:-320x480}"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$build/vexil"
. "$(dirname "$0")/support/screen-taps.sh"
k=$((${resolution%x*} / 320))
[ "$k" -ge 1 ] || k=1

entry=""
for candidate in "${screen_taps[@]}"; do
    [ "${candidate%%|*}" = "$screen" ] && entry="$candidate"
done
[ -n "$entry" ] || {
    echo "no screen '$screen'" >&2
    exit 2
}
IFS='|' read -r _ open taps <<<"$entry"
case "$screen" in
menu) from=200 ;;
play) from=$((open + 120)) ;;
*) from=$((open + 60)) ;;
esac

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
write_screen_replay "$taps" "$k" "$out/replay"
mkdir -p "$out/home"
env MIREL_DRAW_PROFILE="$out/profile" LP_NUM_THREADS=0 XDG_CACHE_HOME="$out/cache" XDG_DATA_HOME="$out/home/data" \
    XDG_CONFIG_HOME="$out/home/config" taskset -c "$core" "$build/vexil" --data "$build/Data" --headless \
    --fixed-fps 60 --seed 1 --resolution "$resolution" --quit-after $((from + 40)) --input-replay "$out/replay" \
    >"$out/run" 2>&1 </dev/null || {
    echo "the player failed" >&2
    tail -5 "$out/run" >&2
    exit 1
}
[ -s "$out/profile" ] || {
    echo "$build/vexil wrote no draw profile: configure it with -DMIREL_DRAW_PROFILE=ON" >&2
    exit 1
}

echo "$screen at $resolution on core $core, frames $from to $((from + 39)); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v from="$from" '
function median(list, n,    i, j, t, a) {
    split(list, a, " ")
    for (i = 1; i <= n; ++i)
        for (j = i + 1; j <= n; ++j)
            if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
$2 < from || $2 >= from + 40 { next }
$1 == "draw" {
    i = $3; seen[i]++; last = i > last ? i : last
    verts[i] = $5; blend[i] = $6; tex[i] = $11; pixels[i] = $12
    calls[i] = calls[i] " " $13; us[i] = us[i] " " $14
    fdraws[$2]++
    if ($12 >= 0) { fpixels[$2] += $12; if ($6) fblended[$2] += $12 } else funknown[$2]++
}
$1 == "frame" {
    frames++; frame = frame " " $3
    fd = fd " " fdraws[$2] + 0; fp = fp " " fpixels[$2] + 0; fb = fb " " fblended[$2] + 0; fu = fu " " funknown[$2] + 0
}
END {
    printf "%4s %6s %6s %8s %9s %6s %9s\n", "draw", "verts", "blend", "texture", "pixels", "calls", "cpu us"
    for (i = 0; i <= last; ++i) {
        if (!(i in seen)) continue
        printf "%4d %6d %6s %8d %9d %6d %9.1f%s\n", i, verts[i], blend[i] ? "yes" : "no", tex[i], pixels[i],
            median(calls[i], seen[i]), median(us[i], seen[i]), seen[i] < frames ? "  (in " seen[i] " frames)" : ""
        draws++; all += pixels[i] > 0 ? pixels[i] : 0; blended += blend[i] && pixels[i] > 0 ? pixels[i] : 0
    }
    printf "draws %d, pixels %d (blended %d), draws and clears %.1f us a frame\n", draws, all, blended,
        median(frame, frames)
    # The table lists each draw by its place in the frame, its pixels those
    # of the last frame that had it: where frames differ (a notice comes or
    # goes), the frames themselves tell what one costs.
    printf "a frame (medians over the frames): draws %d, pixels %d (blended %d), draws of unknown pixels %d\n",
        median(fd, frames), median(fp, frames), median(fb, frames), median(fu, frames)
}' "$out/profile"
