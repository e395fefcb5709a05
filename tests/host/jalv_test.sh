#!/usr/bin/env bash
# Plays notes into the LV2 plug-in hosted by jalv on a dummy JACK server and checks the
# recording of its output. Usage: jalv_test.sh LV2_BUNDLE_DIR WAV_CHECK_BINARY
# Exits 77 (skipped) only when no JACK server can start here.
set -uo pipefail

bundle=$(cd "$1" && pwd)
wav_check=$2
skip=77

work=$(mktemp -d /tmp/tarnowick-jalv-XXXXXX)
jackd_pid=""
jalv_pid=""
seq_pid=""

# Stops one process: politely first, then for good, so a client or server that hangs while
# shutting down cannot hold the test past its time limit.
stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    exec 3>&- || true
    # Clients before the server: a client left talking to a dying server can block.
    stop "$seq_pid"
    stop "$jalv_pid"
    stop "$jackd_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "jalv_test: $*" >&2
    for log in jackd jalv; do
        [ -s "$work/$log.log" ] && { echo "--- $log log:" >&2; tail -n 20 "$work/$log.log" >&2; }
    done
    exit 1
}

for tool in jackd jalv jack_midiseq jack_rec jack_lsp jack_connect jack_wait; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done

# A server of our own, so that parallel runs and a user's server are left alone; an empty
# home and an explicit LV2 path, so that an installed copy cannot stand in for the build.
export JACK_DEFAULT_SERVER="tarnowick-jalv-$$"
export JACK_NO_AUDIO_RESERVATION=1
export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$bundle"):/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2"

# Servers killed earlier leave their registrations in /dev/shm, and a full registry keeps a
# new server unreachable. With no server running at all they are only debris.
if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
    rm -f /dev/shm/jack-shm-registry /dev/shm/jack_sem.* 2>/dev/null || true
fi

jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!

if ! jack_wait -w -t 10 >/dev/null 2>&1 || ! kill -0 "$jackd_pid" 2>/dev/null; then
    echo "jalv_test: SKIPPED: the JACK dummy server could not start here:" >&2
    tail -n 5 "$work/jackd.log" >&2
    exit $skip
fi

uri=$(sed -n 's/^<\([^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)
[ -n "$uri" ] || uri=$(grep -o '<[a-z]*://[^>]*>' "$bundle/manifest.ttl" | head -n 1 | tr -d '<>')
[ -n "$uri" ] || fail "no plug-in URI in $bundle/manifest.ttl"

# jalv reads commands from its standard input and quits when it ends: keep it open.
mkfifo "$work/commands"
jalv -n tarnowick -x "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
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
