# Shared by the tests that run the LV2 plug-in in jalv on a dummy JACK server of their own.
# Source it, then call jack_host_setup BUNDLE_DIR; it sets $work, $uri and $jackd_pid, and
# cleans up on exit (add pids to jack_host_pids to have them stopped first).
skip=77
jack_host_pids=()
jackd_pid=""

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

jack_host_cleanup() {
    exec 3>&- || true
    # Clients before the server: a client left talking to a dying server can block.
    local pid
    for pid in "${jack_host_pids[@]}"; do
        stop "$pid"
    done
    stop "$jackd_pid"
    rm -rf "$work"
}

fail() {
    echo "$test_name: $*" >&2
    local log
    for log in "${work:-/nonexistent}"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"):" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
    done
}

jack_host_setup() {
    local bundle
    bundle=$(cd "$1" && pwd)
    work=$(mktemp -d "/tmp/$test_name-XXXXXX")
    trap jack_host_cleanup EXIT

    # A server of our own, so that parallel runs and a user's server are left alone; an empty
    # home and an explicit LV2 path, so that an installed copy cannot stand in for the build.
    export JACK_DEFAULT_SERVER="$test_name-$$"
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
        echo "$test_name: SKIPPED: the JACK dummy server could not start here:" >&2
        tail -n 5 "$work/jackd.log" >&2
        exit $skip
    fi

    uri=$(sed -n 's/^<\([^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)
    [ -n "$uri" ] || uri=$(grep -o '<[a-z]*://[^>]*>' "$bundle/manifest.ttl" | head -n 1 | tr -d '<>')
    [ -n "$uri" ] || fail "no plug-in URI in $bundle/manifest.ttl"
}
