#!/usr/bin/env bash
# Resizes the LV2 plug-in's editor in jalv.gtk3 (a GTK host that embeds it through suil) on a
# virtual display, both by the host's window (xdotool windowsize) and by the editor's own
# corner, and checks after each step that the editor shows whole: in proportion, within its
# width limits and inside the host's window (never cut off). Usage:
# jalv_gtk_resize_test.sh LV2_BUNDLE_DIR. Run it under xvfb-run with a screen of 2560x1440.
# Exits 77 (skipped) where jalv.gtk3 or xdotool is missing or JACK cannot start.
set -uo pipefail

source "$(dirname "$0")/jack_host.sh"
test_name=jalv_gtk_resize_test

for tool in jalv.gtk3 xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "$test_name: SKIPPED: $tool is not installed" >&2
        exit $skip
    fi
done
require_tools jackd jack_wait xwininfo import convert
[ -n "${DISPLAY:-}" ] || fail "no display: run it under xvfb-run"

jack_host_setup "$1"

jalv.gtk3 -n tarnowick "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
jack_host_pids+=("$jalv_pid")

host=""
for _ in $(seq 1 150); do
    host=$(xdotool search --name '^Tarnowick$' 2>/dev/null | head -n 1)
    [ -n "$host" ] && break
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv.gtk3 stopped before its window appeared"
    sleep 0.1
done
[ -n "$host" ] || fail "no jalv.gtk3 window named Tarnowick"
sleep 2

failures=0
window_size() { xwininfo -id "$host" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }

# The editor's picture: what is not the black the plug-in's frame paints around it.
editor_size() {
    local width height
    read -r width height < <(window_size)
    import -window root -crop "${width}x${height}+0+0" "$work/shot.png" 2>/dev/null || fail "cannot take a screenshot"
    convert "$work/shot.png" +repage -bordercolor black -border 1 -fuzz 2% -trim -format '%w %h' info: 2>/dev/null
}

# check WHAT [EXPECTED_EDITOR_WIDTH]: the editor whole, in proportion and in its limits.
check() {
    local what=$1 expected=${2:-} window_width window_height width height
    sleep 1.5
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv.gtk3 stopped ($what)"
    read -r window_width window_height < <(window_size)
    read -r width height < <(editor_size)
    local verdict
    verdict=$(awk -v w="$width" -v h="$height" -v ww="$window_width" -v wh="$window_height" -v e="$expected" 'BEGIN {
        r = w / h
        if (w > ww || h > wh) { print "cut off by the window"; exit }
        if (r < 2.06 || r > 2.11) { print "out of proportion (" r ")"; exit }
        if (w < 603 || w > 1920) { print "outside the width limits"; exit }
        if (e != "" && (w < e - 3 || w > e + 3)) { print "not " e " wide"; exit }
        print "ok" }')
    echo "$test_name: $what: window ${window_width}x${window_height}, editor ${width}x${height}: $verdict"
    if [ "$verdict" != ok ]; then
        failures=$((failures + 1))
        cp "$work/shot.png" "$work/failed-$failures.png"
    fi
}

check "opened" 1165
xdotool windowsize "$host" 1600 768; check "the host's window made larger" 1600
xdotool windowsize "$host" 1165 559; check "the host's window made smaller" 1165
xdotool windowsize "$host" 900 432; check "the host's window made smaller than it opened" 900
xdotool windowsize "$host" 1400 559; check "the host's window made wider only"
xdotool windowsize "$host" 1400 900; check "the host's window made taller only"
xdotool windowsize "$host" 2400 1200; check "the host's window made larger than the editor may be" 1920
xdotool windowsize "$host" 1600 768; check "the host's window made smaller again" 1600

# The editor's own corner (its bottom-right 18 pixels), dragged in and out, each time by a
# step in proportion; the host's window follows it out, and its window may be made as small
# as the editor then is.
xdotool mousemove 1591 759 mousedown 1 mousemove 1400 660 mousemove 1199 571 mouseup 1
check "the corner dragged inwards" 1208
xdotool mousemove 1199 571 mousedown 1 mousemove 1500 700 mousemove 1699 811 mouseup 1
check "the corner dragged outwards" 1708
xdotool mousemove 1699 811 mousedown 1 mousemove 1000 500 mousemove 500 200 mouseup 1
check "the corner dragged inwards past the smallest" 603
xdotool windowsize "$host" 1000 480; check "the host's window made larger after the corner" 1000
xdotool windowsize "$host" 700 336; check "and smaller again" 700

[ "$failures" -eq 0 ] || fail "$failures step(s) left the editor cut off or out of shape (screenshots in $work are removed)"
echo "$test_name: the editor stays whole and in proportion however it is resized"
