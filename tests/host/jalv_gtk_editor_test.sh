#!/usr/bin/env bash
# Opens the LV2 plug-in's editor in jalv.gtk3 (a GTK host that embeds it through suil) on a
# virtual display, takes a screenshot and checks that the embedded window has the editor's
# size and is not blank. Usage: jalv_gtk_editor_test.sh LV2_BUNDLE_DIR WIDTHxHEIGHT
# Run it under xvfb-run. Exits 77 (skipped) where jalv.gtk3 is missing or JACK cannot start.
set -uo pipefail

source "$(dirname "$0")/jack_host.sh"
test_name=jalv_gtk_editor_test
expected_size=$2

if ! command -v jalv.gtk3 >/dev/null; then
    echo "$test_name: SKIPPED: jalv.gtk3 is not installed" >&2
    exit $skip
fi
require_tools jackd jack_wait xwininfo import convert
[ -n "${DISPLAY:-}" ] || fail "no display: run it under xvfb-run"

jack_host_setup "$1"

jalv.gtk3 -n tarnowick "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
jack_host_pids+=("$jalv_pid")

# The plug-in's own X window: the innermost window below the host's widget inside the
# top-level window that jalv names after the plug-in.
editor_window() {
    xwininfo -root -tree 2>/dev/null | awk '
        function depth() { return match($0, /[^ ]/) }
        /"Tarnowick": \("jalv.gtk3"/ { inside = 1; top = depth(); host = 0; next }
        inside && depth() <= top { inside = 0 }
        inside && /"jalv.gtk3": \("jalv.gtk3"/ && !host { host = depth(); next }
        inside && host && depth() > host && / [0-9]+x[0-9]+\+/ && !/ 1x1\+/ && depth() > deepest {
            deepest = depth(); found = $0 }
        END { print found }'
}

window=""
for _ in $(seq 1 150); do
    window=$(editor_window)
    [ -n "$window" ] && break
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv.gtk3 stopped before the editor appeared"
    sleep 0.1
done
[ -n "$window" ] || fail "no editor window below jalv.gtk3's window: $(xwininfo -root -tree)"

window_id=$(echo "$window" | awk '{ print $1 }')
size=$(echo "$window" | grep -o ' [0-9]*x[0-9]*+' | head -n 1 | tr -d ' +')
[ "$size" = "$expected_size" ] || fail "the editor window is $size, expected $expected_size"

# Let it paint, then look at it: a blank window has (nearly) one colour throughout.
sleep 2
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv.gtk3 stopped while showing the editor"
import -window "$window_id" "$work/editor.png" 2>"$work/import.log" || fail "cannot take a screenshot"
spread=$(convert "$work/editor.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
colours=$(convert "$work/editor.png" -format '%k' info:)
awk -v s="$spread" -v c="$colours" 'BEGIN { exit !(s > 0.02 && c > 16) }' \
    || fail "the editor looks blank: grey spread $spread, $colours colours"

[ -n "${TARNOWICK_KEEP_SCREENSHOT:-}" ] && cp "$work/editor.png" "$TARNOWICK_KEEP_SCREENSHOT"
echo "$test_name: the editor shows in jalv.gtk3 at $size ($colours colours)"
