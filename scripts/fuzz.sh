#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs each one on its seed
# corpus for a given time. Exits non-zero when a harness crashes or finds a fault.
#   scripts/fuzz.sh                  every target, 60 s each
#   scripts/fuzz.sh --seconds 600    every target, 10 minutes each
#   scripts/fuzz.sh --seconds 5 fuzz_clip fuzz_model
# Findings (crash-*, leak-*) are written to build-fuzz/findings/<target>/. MORVANTA_DEBUG_INFO=lines
# in the environment builds with line tables only, as scripts/test.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=60
TARGETS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) SECONDS_EACH="$2"; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
        *) TARGETS+=("$1"); shift ;;
    esac
done
case "$SECONDS_EACH" in
    ''|*[!0-9]*) echo "fuzz.sh: --seconds takes a whole number of seconds, not '$SECONDS_EACH'" >&2; exit 2 ;;
esac
"scripts/install-deps.sh"
BUILD_DIR=build-fuzz
EXTRA=()
if [ -n "${MORVANTA_DEBUG_INFO:-}" ]; then
    EXTRA+=(-DMORVANTA_DEBUG_INFO="$MORVANTA_DEBUG_INFO")
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DMORVANTA_FUZZ=ON \
    -DMORVANTA_BUILD_TESTS=OFF -DMORVANTA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${EXTRA[@]}"
cmake --build "$BUILD_DIR" -j "$(nproc)" --target morvanta_fuzzers
if [ ${#TARGETS[@]} -eq 0 ]; then
    for f in tests/fuzz/corpus/*/; do
        TARGETS+=("fuzz_$(basename "$f")")
    done
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Each harness runs on one core: as many run at once as there are cores, each for the full time.
JOBS="$(nproc)"
failed=0
run_one() {
    local t="$1" name="${1#fuzz_}"
    local work="$BUILD_DIR/work/$name" findings="$BUILD_DIR/findings/$name"
    mkdir -p "$work" "$findings"
    "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
        -artifact_prefix="$findings/" -max_len=65536 "$work" "tests/fuzz/corpus/$name" \
        2>"$work.log"
}
for ((first = 0; first < ${#TARGETS[@]}; first += JOBS)); do
    batch=("${TARGETS[@]:first:JOBS}")
    pids=()
    for t in "${batch[@]}"; do
        echo "== $t for ${SECONDS_EACH}s (seeds: tests/fuzz/corpus/${t#fuzz_})"
        run_one "$t" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        t="${batch[$i]}"
        work="$BUILD_DIR/work/${t#fuzz_}"
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "== $t:"
            tail -n 40 "$work.log"
            echo "fuzz.sh: $t found a fault; its input is in $BUILD_DIR/findings/${t#fuzz_}/" >&2
        else
            echo "== $t: $(grep -E "Done [0-9]+ runs" "$work.log" | tail -n 1)"
        fi
    done
done
exit $failed
