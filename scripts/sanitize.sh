#!/usr/bin/env bash
# Builds the test suite, the plug-ins and the validator with sanitizers and runs the tests:
#   scripts/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer (every report fails)
#   scripts/sanitize.sh tsan   ThreadSanitizer
# Extra arguments go to ctest (for example -R validate).
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
shift || true

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

case "$kind" in
    asan)
        # Leaks are checked too; UBSan stops at the first report (-fno-sanitize-recover).
        export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}"
        export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
        export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
        # jalv is a host program built without the sanitizer runtime, which must load first.
        exclude="jalv_plays_lv2"
        ;;
    tsan)
        export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}"
        exclude="jalv_plays_lv2"
        ;;
    *)
        echo "usage: $0 asan|tsan [ctest arguments]" >&2
        exit 2
        ;;
esac

cmake --preset "$kind"
cmake --build --preset "$kind"
ctest --preset "$kind" -E "$exclude" "$@"
