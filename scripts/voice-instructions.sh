#!/usr/bin/env bash
# Instructions per voice and output sample, counted by valgrind's callgrind on the Release
# renderer: held notes at 48 kHz in blocks of 512, counting only the synthesiser's sub-block render
# (the voices; not the note handling, the effects, the output stage or file writing).
#
#   scripts/voice-instructions.sh [default|heavy] [notes] [seconds]
#   RENDER=old/tarnowick-render scripts/voice-instructions.sh ...   # another build's renderer
#
# valgrind's processor has no AVX-512: the count is that of the AVX2 code.
# An instruction count does not move with the load of the machine, unlike a timing.
set -euo pipefail

sound=${1:-default}
notes=${2:-16}
seconds=${3:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
render=${RENDER:-$root/build/release/tools/tarnowick-render}
work=$(mktemp -d)
trap '[[ -n ${KEEP_CALLGRIND:-} ]] && cp "$work/callgrind.out" "$KEEP_CALLGRIND"; rm -rf "$work"' EXIT

settings=(--set ss1=0 --set fxon=0 --set sustain1=1)
if [[ $sound == heavy ]]; then
    # as the peer benchmark's heavy sound, without the space effects
    settings+=(--set oversmpld=1 --set bpfilter1=0.5 --set lfowave=0.5 --set lforate=0.5 --set lfoend=0.3
               --set lfoquantize=0.5 --set lfomix=0.5 --set lfovolume=0.5 --set lfoshift=0.5)
fi

# A type-0 MIDI file: the notes held together from the start, released after the given time.
python3 - "$work/held.mid" "$notes" "$seconds" <<'EOF'
import struct, sys
path, count, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
notes = [60] if count == 1 else [48 + (i * 26) // (count - 1) for i in range(count)]
ticks = int(seconds * 2 * 480)  # 120 bpm, 480 ticks a quarter note
def vlq(n):
    out = [n & 0x7f]
    while n > 127:
        n >>= 7
        out.insert(0, (n & 0x7f) | 0x80)
    return bytes(out)
events = b''.join(vlq(0) + bytes([0x90, n, 100]) for n in notes)
events += vlq(ticks) + bytes([0x80, notes[0], 0]) + b''.join(vlq(0) + bytes([0x80, n, 0]) for n in notes[1:])
events += vlq(0) + b'\xff\x2f\x00'
with open(path, 'wb') as f:
    f.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480))
    f.write(b'MTrk' + struct.pack('>I', len(events)) + events)
EOF

valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='*::renderNextSubBlock(*' \
    "$render" --quiet --tail 0 "${settings[@]}" "$work/held.mid" "$work/out.wav" 2>"$work/valgrind.log"

instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")
python3 -c "
n, notes, seconds = $instructions, $notes, $seconds
print(f'$sound sound, {notes} notes, {seconds} s: {n} instructions in the voice render, '
      f'{n / (notes * seconds * 48000):.0f} per voice and output sample')"
