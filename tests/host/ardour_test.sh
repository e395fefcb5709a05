#!/usr/bin/env bash
# Ardour, headless (its Lua session tool with the dummy audio backend), plays the LV2 plug-in:
# a session with one MIDI track is made, one parameter set, the session saved, reloaded and a
# chord at its very start exported; the export must equal tarnowick-render's render of the
# same notes within -90 dB. The plug-in's values as Ardour saved them (its state, read back)
# are the defaults with that one parameter changed, before and after the reload.
# Exits 77 (skipped) where Ardour is not installed.
# Usage: ardour_test.sh LV2_BUNDLE_DIR RENDER_BINARY HOST_STATE_BINARY WAV_COMPARE_BINARY
set -uo pipefail
test_name=ardour_test
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "$test_name: FAILED: $*" >&2; [ -n "${work:-}" ] && for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log"):" >&2; tail -n 15 "$log" >&2; }; done; exit 1; }

if ! command -v ardour7-lua >/dev/null; then
    echo "$test_name: SKIPPED: Ardour's Lua session tool ardour7-lua is not installed (scripts/install-deps.sh installs the ardour package)"
    exit 77
fi

bundle=$(cd "$1" && pwd)
render=$2
host_state=$3
wav_compare=$4
uri="https://kestrune.example/plugins/tarnowick"
# The arpeggiator on: a chord at the session's start then tests the first steps after the
# transport starts, which must be those of the renderer.
parameter=arpon
value=1
notes=(0:3:60:100 0:3:64:100 0:3:69:100 4:2:62:90 4:2:65:90 4:2:69:90)
seconds=5

work=$(mktemp -d "/tmp/$test_name-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A home of its own: the dummy backend shown, a float WAV export preset, no user settings.
export HOME="$work/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME/.config/ardour7/export"
cat >"$HOME/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
cat >"$HOME/.config/ardour7/export/tarnowick-float.preset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="8d0f7d56-2e5b-4c51-9c8c-4f1f0a7a1d23" name="Tarnowick float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
XML
grep -q '20b4ab09-6452-4cb3-bd66-b921cdbd2942' /usr/share/ardour7/export/*.format 2>/dev/null \
    || fail "Ardour's float WAV export format is not where Ardour 7 keeps it"
# Only this build's bundle, and the LV2 specifications.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"

session="$work/session"
# Ardour 7.3's Lua tool now and then dies while it closes a session on a busy machine (with
# its own synthesiser as well): a run counts when the script finished its work, and one that
# died before that is tried once more.
lua() {
    local log=$1 attempt
    shift
    for attempt in 1 2; do
        timeout 120 ardour7-lua "$here/ardour_session.lua" "$@" >"$log" 2>&1
        grep -q '^finished' "$log" && return 0
        grep -q '^error' "$log" && return 1
        [ "$1" = create ] && rm -rf "$2"
    done
    return 1
}

lua "$work/create.log" create "$session" take "$uri" "$parameter" "$value" "${notes[@]}" \
    || fail "Ardour could not make the session"

# The values Ardour saved from the plug-in: defaults, and the one parameter as set.
"$host_state" --defaults | awk -v id="$parameter" -v v="$value" '$2 == id { $3 = sprintf("%.9f", v) } 1' | sort >"$work/expected.txt"
saved_state() {
    local state
    state=$(find "$session/plugins" -name state.ttl -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
    [ -n "$state" ] || fail "Ardour saved no plug-in state"
    "$host_state" "$state" | sort
}
saved_state >"$work/saved.txt"
diff "$work/expected.txt" "$work/saved.txt" >"$work/values-saved.log" || fail "the saved values are not the defaults with $parameter=$value"

lua "$work/export.log" export "$session" take "$seconds" || fail "Ardour could not reload and export the session"
saved_state >"$work/reloaded.txt"
diff "$work/expected.txt" "$work/reloaded.txt" >"$work/values-reloaded.log" || fail "after the reload the values are not the defaults with $parameter=$value"

export_file=$(ls -t "$session"/export/*.wav 2>/dev/null | head -n 1)
[ -n "$export_file" ] || fail "Ardour exported no file"

# The same notes through the renderer, with the same rate and block size.
python3 - "$work/notes.mid" "${notes[@]}" <<'PY' || fail "cannot write the MIDI file"
import struct, sys
ppq, events = 480, []
for spec in sys.argv[2:]:
    start, length, note, velocity = spec.split(':')
    on, off = round(float(start) * ppq), round((float(start) + float(length)) * ppq)
    events += [(on, 1, bytes([0x90, int(note), int(velocity)])), (off, 0, bytes([0x80, int(note), 0]))]
def number(x):
    out = [x & 0x7F]
    while x > 0x7F:
        x >>= 7
        out.insert(0, (x & 0x7F) | 0x80)
    return bytes(out)
track, now = number(0) + b'\xff\x51\x03' + (500000).to_bytes(3, 'big'), 0
for tick, _, message in sorted(events, key=lambda e: (e[0], e[1])):
    track += number(tick - now) + message
    now = tick
track += number(0) + b'\xff\x2f\x00'
open(sys.argv[1], 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, ppq) + b'MTrk' + struct.pack('>I', len(track)) + track)
PY
last_beat=$(printf '%s\n' "${notes[@]}" | awk -F: '{ e = $1 + $2; if (e > m) m = e } END { print m }')
tail=$(awk -v s="$seconds" -v b="$last_beat" 'BEGIN { print s - b / 2 }')
"$render" --quiet --float --rate 48000 --block 512 --tail "$tail" --set "$parameter=$value" "$work/notes.mid" "$work/render.wav" >"$work/render.log" 2>&1 \
    || fail "tarnowick-render failed"

"$wav_compare" "$work/render.wav" "$export_file" -90 >"$work/compare.log" 2>&1 || fail "Ardour's export differs from the render: $(cat "$work/compare.log")"
echo "$test_name: LV2 in Ardour $(ardour7-lua --version 2>/dev/null | head -n 1 | grep -o '[0-9][0-9.]*' | head -n 1): $(cat "$work/compare.log")"
echo "$test_name: VST3 not run: Ardour's Lua session tool does not scan VST3 plug-ins (only its GUI does), so it cannot load one"
