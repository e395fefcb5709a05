#!/usr/bin/env bash
# Plays notes into the LV2 plug-in hosted by jalv on a dummy JACK server and checks the
# recording of its output. Usage: jalv_test.sh LV2_BUNDLE_DIR WAV_CHECK_BINARY
# Exits 77 (skipped) only when no JACK server can start here.
set -uo pipefail

source "$(dirname "$0")/jack_host.sh"
test_name=jalv_test
wav_check=$2

require_tools jackd jalv jack_midiseq jack_rec jack_lsp jack_connect jack_wait

jack_host_setup "$1"

# jalv reads commands from its standard input and quits when it ends: keep it open.
mkfifo "$work/commands"
jalv -n tarnowick -x "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
jack_host_pids+=("$jalv_pid")
exec 3>"$work/commands"

ports=""
for _ in $(seq 1 100); do
    ports=$(jack_lsp -t 2>/dev/null | paste - - | grep '^tarnowick:' || true)
    if echo "$ports" | grep -q 'midi' && echo "$ports" | grep -q 'audio'; then
        break
    fi
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv stopped before its ports appeared"
    sleep 0.1
done

midi_in=$(jack_lsp -t -p 2>/dev/null | paste - - - | grep '^tarnowick:' | grep 'input' | grep 'midi' | cut -f1 | head -n 1)
audio_out=$(jack_lsp -t -p 2>/dev/null | paste - - - | grep '^tarnowick:' | grep 'output' | grep 'audio' | cut -f1)
[ -n "$midi_in" ] || fail "jalv shows no MIDI input port: $(jack_lsp 2>/dev/null | tr '\n' ' ')"
[ -n "$audio_out" ] || fail "jalv shows no audio output port"

# A one-second loop at 48 kHz: C, E and G held in turn, each with a gap.
jack_midiseq notes 48000 0 60 20000 16000 64 20000 32000 67 12000 >/dev/null 2>&1 &
seq_pid=$!
jack_host_pids=("$seq_pid" "${jack_host_pids[@]}")

for _ in $(seq 1 50); do
    jack_lsp 2>/dev/null | grep -q '^notes:' && break
    sleep 0.1
done
notes_out=$(jack_lsp 2>/dev/null | grep '^notes:' | head -n 1)
[ -n "$notes_out" ] || fail "jack_midiseq shows no port"
jack_connect "$notes_out" "$midi_in" || fail "cannot connect $notes_out to $midi_in"

# shellcheck disable=SC2086
jack_rec -f "$work/out.wav" -d 3 -b 32 $audio_out >"$work/rec.log" 2>&1 || fail "jack_rec failed: $(cat "$work/rec.log")"

kill -0 "$jalv_pid" 2>/dev/null || fail "jalv stopped while playing"
"$wav_check" "$work/out.wav" || fail "the recording of jalv's output is not right"
echo "jalv_test: the LV2 plug-in played notes in jalv"
