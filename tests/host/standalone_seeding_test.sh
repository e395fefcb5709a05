#!/usr/bin/env bash
# The standalone application, started once on a fresh account, fills the empty user preset
# folder with the factory library. Needs a display: skipped (77) without xvfb-run.
set -euo pipefail

app="$1"
expected="$2"

if ! command -v xvfb-run > /dev/null; then
    echo "SKIP: xvfb-run is not installed"
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
library="$home/Music/Kestrune/Tarnowick"

# It runs until killed; a few seconds are enough to construct the instrument.
HOME="$home" timeout --signal=KILL 8 xvfb-run -a "$app" > /dev/null 2>&1 || true

count=$(find "$library" -maxdepth 1 -name '*.xml' 2> /dev/null | wc -l)
echo "standalone seeded $count presets into $library (expected $expected)"
[ "$count" -eq "$expected" ]
