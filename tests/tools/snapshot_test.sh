#!/usr/bin/env bash
# Asks tarnowick-snapshot for --help, then runs it at width 804 into a folder it has to make
# and checks that it wrote the window in both colour
# schemes, each 804 × 385 and not blank; then with each preset overlay open, the 2D pad, held
# keys and the arpeggiator view, each of which must change the picture by at least its area. Usage: snapshot_test.sh SNAPSHOT_BINARY
set -uo pipefail

test_name=snapshot_test
fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }
command -v convert >/dev/null || fail "ImageMagick's convert is missing: run scripts/install-deps.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$1" --help >"$work/log" 2>&1 || fail "--help fails: $(cat "$work/log")"
grep -q -- '--widths' "$work/log" || fail "--help does not list the options: $(cat "$work/log")"

# A folder that does not exist yet is made.
"$1" --out "$work/new/shots" --widths 804 --scales 1 >"$work/log" 2>&1 || fail "the tool failed: $(cat "$work/log")"
mv "$work/new/shots"/*.png "$work/" || fail "nothing written into the new folder"

for scheme in dark light; do
    picture="$work/tarnowick-804-$scheme.png"
    [ -f "$picture" ] || fail "no $scheme picture: $(ls "$work")"
    size=$(convert "$picture" -format '%wx%h' info:)
    [ "$size" = "804x385" ] || fail "the $scheme picture is $size"
    spread=$(convert "$picture" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    colours=$(convert "$picture" -format '%k' info:)
    awk -v s="$spread" -v c="$colours" 'BEGIN { exit !(s > 0.02 && c > 64) }' \
        || fail "the $scheme picture looks blank: grey spread $spread, $colours colours"
done
# Pixels that must differ from the plain window: most of it for the overlays, about the pad's
# and the arpeggiator view's area, a few keys' worth for five held keys.
declare -A least=([browser]=$((804 * 385 / 4)) [help]=$((804 * 385 / 4)) [program]=$((804 * 385 / 4))
                  [pad]=$((161 * 161 / 2)) [arp]=$((250 * 92 / 3)) [keys]=500)
for overlay in browser help program pad arp keys; do
    "$1" --out "$work" --widths 804 --scales 1 --show "$overlay" >"$work/log" 2>&1 \
        || fail "the tool failed with --show $overlay: $(cat "$work/log")"
    picture="$work/tarnowick-804-dark-$overlay.png"
    [ -f "$picture" ] || fail "no picture with the $overlay open: $(ls "$work")"
    size=$(convert "$picture" -format '%wx%h' info:)
    [ "$size" = "804x385" ] || fail "the picture with the $overlay open is $size"
    changed=$(compare -metric AE "$work/tarnowick-804-dark.png" "$picture" null: 2>&1 | cut -d' ' -f1)
    awk -v c="$changed" -v least="${least[$overlay]}" 'BEGIN { exit !(c > least) }' \
        || fail "the $overlay hardly shows: $changed pixels differ from the plain window"
done
echo "$test_name: both schemes written at 804 × 385, and the browser, its help, the program panel, the pad, held keys and the arpeggiator view"
