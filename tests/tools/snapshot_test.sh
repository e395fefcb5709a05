#!/usr/bin/env bash
# Runs tarnowick-snapshot at width 804 and checks that it wrote the window in both colour
# schemes, each 804 × 385 and not blank. Usage: snapshot_test.sh SNAPSHOT_BINARY
set -uo pipefail

test_name=snapshot_test
fail() { echo "$test_name: FAILED: $*" >&2; exit 1; }
command -v convert >/dev/null || fail "ImageMagick's convert is missing: run scripts/install-deps.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$1" --out "$work" --widths 804 --scales 1 >"$work/log" 2>&1 || fail "the tool failed: $(cat "$work/log")"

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
echo "$test_name: both schemes written at 804 × 385"
