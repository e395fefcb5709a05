#!/usr/bin/env bash
# Instructions per second of audio of plug-ins played by the peer benchmark's LV2 host, counted by
# valgrind's callgrind: each contender is run for 1 s and for 3 s of held notes and the first is
# taken from the second, which leaves two seconds of playing without the loading, the pre-roll
# and the teardown. Unlike a timing, the count does not move with the load of the machine (but
# says nothing of how many instructions a processor runs per cycle).
#
#   scripts/peer-instructions.sh [notes] [bundle] [contender ...]
#
# Contenders are names as the benchmark prints them ("tarnowick heavy", padthv1, ...); the
# default compares our two sounds with padthv1. An empty HOME and LV2_PATH keep an installed copy
# of ours from standing in for the bundle given.
set -euo pipefail

notes=${1:-16}
root=$(cd "$(dirname "$0")/.." && pwd)
bundle=${2:-$root/build/release/plugin/Tarnowick_artefacts/Release/LV2/Tarnowick.lv2}
shift $(( $# < 2 ? $# : 2 ))
contenders=("$@")
[[ ${#contenders[@]} -gt 0 ]] || contenders=("tarnowick default" "tarnowick heavy" "padthv1")
bench=$root/build/release/bench/tarnowick_peer_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

count() {   # contender seconds → instructions of the run's process
    local name=$1 seconds=$2 tag
    tag=$(echo "$name-$seconds" | tr ' ' _)
    HOME=$work/home LV2_PATH=/usr/lib/lv2 valgrind --tool=callgrind --trace-children=yes \
        --callgrind-out-file="$work/$tag.%p" "$bench" --repeats 1 --notes "$notes" --seconds "$seconds" \
        --only "$name" --bundle "$bundle" >/dev/null 2>&1
    # the run is its own child process: the largest count is the one that played
    for f in "$work/$tag".*; do awk '/^(summary|totals):/ { print $2; exit }' "$f"; done | sort -n | tail -1
}

for name in "${contenders[@]}"; do
    short=$(count "$name" 1)
    long=$(count "$name" 3)
    python3 -c "print(f'{\"$name\":<20} {$notes} notes: {($long - $short) / 2e6:8.1f} million instructions per second of audio')"
done
