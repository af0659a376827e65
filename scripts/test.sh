#!/usr/bin/env bash
# Installs what is needed, builds and runs every test. Exits non-zero on any failure.
#   scripts/test.sh            the normal build (build/)
#   scripts/test.sh --sanitize the same tests under AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh --release  the same tests in an optimised Release build (build-release/)
#   scripts/test.sh [MODE] -- CTEST-ARGS   the build of MODE, then only the tests the arguments
#                              choose (e.g. -LE scenario, -R Tracker)
# Warnings are errors here (MORVANTA_WERROR=ON), as in CI. MORVANTA_DEBUG_INFO=lines in the
# environment builds with line tables only (CI does: stack traces keep their files and lines).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build
EXTRA=()
USAGE="usage: scripts/test.sh [--sanitize | --release] [-- CTEST-ARGS...]"
MODE=""
case "${1:-}" in
    --sanitize | --release) MODE="$1"; shift ;;
esac
if [ $# -gt 0 ]; then
    if [ "$1" != "--" ]; then
        echo "$USAGE" >&2
        exit 2
    fi
    shift
fi
CTEST_ARGS=("$@")
case "$MODE" in
    "") ;;
    --sanitize)
        BUILD_DIR=build-asan
        EXTRA=(-DMORVANTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DMORVANTA_BUILD_BENCH=OFF)
        ;;
    --release)
        BUILD_DIR=build-release
        EXTRA=(-DCMAKE_BUILD_TYPE=Release -DMORVANTA_BUILD_BENCH=OFF)
        ;;
esac
"scripts/install-deps.sh"
JOBS="$(nproc)"
if [ -n "${MORVANTA_DEBUG_INFO:-}" ]; then
    EXTRA+=(-DMORVANTA_DEBUG_INFO="$MORVANTA_DEBUG_INFO")
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DMORVANTA_WERROR=ON "${EXTRA[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS"
# A sanitizer report exits with a code of its own (86), so it can never read as a scenario's failed
# expectation (1) or a script it cannot read (2).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:exitcode=86}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:exitcode=86}"
REPEAT=()
if [ "$BUILD_DIR" = build-asan ]; then
    # LeakSanitizer's tracer can itself crash at exit while Mesa's worker threads end ("Tracer
    # caught signal 11", a fault of the tool, seen once in a thousand runs on a loaded machine):
    # under the sanitizers a test fails only when it fails twice.
    REPEAT=(--repeat until-pass:2)
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300 "${REPEAT[@]}" \
    "${CTEST_ARGS[@]}"
