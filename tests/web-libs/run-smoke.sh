#!/usr/bin/env bash
# Builds tests/web-libs (every find call of the web build, and one program that uses every library of
# the prefix) with emcmake and runs it under node. Exits non-zero on any failure.
#   tests/web-libs/run-smoke.sh [--prefix DIR] [--build-dir DIR] [--jobs N]
# Without --prefix it runs scripts/build-web-deps.sh first (which reuses a built prefix).
set -euo pipefail
cd "$(dirname "$0")/../.."

USAGE="usage: tests/web-libs/run-smoke.sh [--prefix DIR] [--build-dir DIR] [--jobs N]"
PREFIX=""
BUILD_DIR=build-web-smoke
JOBS="$(nproc)"
while [ $# -gt 0 ]; do
    case "$1" in
        -h | --help) echo "$USAGE"; exit 0 ;;
        --prefix) [ $# -ge 2 ] || { echo "$USAGE" >&2; exit 2; }; PREFIX="$2"; shift ;;
        --build-dir) [ $# -ge 2 ] || { echo "$USAGE" >&2; exit 2; }; BUILD_DIR="$2"; shift ;;
        --jobs) [ $# -ge 2 ] || { echo "$USAGE" >&2; exit 2; }; JOBS="$2"; shift ;;
        *) echo "$USAGE" >&2; exit 2 ;;
    esac
    shift
done
if [ -z "$PREFIX" ]; then
    PREFIX="$(scripts/build-web-deps.sh --jobs "$JOBS" | tail -n 1)"
fi
[ -f "$PREFIX/web-libs.cmake" ] || { echo "run-smoke: $PREFIX has no web-libs.cmake" >&2; exit 1; }

# emscripten's tools and its output need Debian's node modules and node without its fetch.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
NODE=(node --no-experimental-fetch)

emcmake cmake -S tests/web-libs -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMORVANTA_WEB_LIBS="$PREFIX"
cmake --build "$BUILD_DIR" -j "$JOBS"
"${NODE[@]}" "$BUILD_DIR/web_libs_smoke.js"

# What this toolchain's libc++ offers for coroutines (the app carries its own bridge header).
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
for header in coroutine experimental/coroutine; do
    printf '#include <%s>\nint main() { return 0; }\n' "$header" >"$probe/probe.cpp"
    if em++ -std=c++20 -fsyntax-only "$probe/probe.cpp" 2>/dev/null; then
        echo "toolchain: <$header> present"
    else
        echo "toolchain: <$header> absent"
    fi
done
