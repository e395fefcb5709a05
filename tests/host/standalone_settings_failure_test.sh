#!/usr/bin/env bash
# The standalone application, closed when its settings file cannot be written (a folder stands
# in its place), says so before it ends: the window goes, a "Saving Settings" box stays with
# the program still running, the log has the reason, and OK ends the program. Needs a
# display: skipped (77) without xvfb-run or xdotool.
set -euo pipefail

app="$1"

for tool in xvfb-run xdotool; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

if [ "${2:-}" != "--on-display" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$app" --on-display
fi

home=$(mktemp -d)
log="$home/standalone.log"
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/.config/Kestrune Data/TarnowickSettings.xml/in the way"

HOME="$home" "$app" > /dev/null 2> "$log" &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tarnowick$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1

# The window's own close button, at the right end of its title bar.
xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1

box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Saving Settings$' | head -1)
echo "message box shown: $box"
kill -0 "$pid"
grep -q 'Saving Settings: Failed! (.*is a folder' "$log"

xdotool key --window "$box" Return 2> /dev/null || true

for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done

if kill -0 "$pid" 2> /dev/null; then
    echo "still running after OK"
    exit 1
fi

wait "$pid"
echo "ended after OK"
