#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the unit and renderer tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer. CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release

# The instrument's code under the sanitizers: state and preset fuzzing included. The plug-in
# binaries and the validator under sanitizers: scripts/sanitize.sh asan|tsan (longer).
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --preset asan
cmake --build --preset asan --target tarnowick_tests tarnowick_render_tests
build/asan/tests/tarnowick_tests --gtest_brief=1
build/asan/tests/tarnowick_render_tests --gtest_brief=1
