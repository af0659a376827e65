#!/usr/bin/env bash
# Builds the web site into one folder (build-web/site), installing what it needs: the Debian
# packages of the native build (scripts/install-deps.sh; the cards' tracker data is made by a
# native tool), the web build's libraries from Debian's source packages
# (scripts/build-web-deps.sh, kept in a cache outside the clone), then the app with emscripten.
#   scripts/build-web.sh            the site
#   scripts/build-web.sh --all      the site, the tests and benchmarks for node as well
# Prints the site's folder as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
ALL=0
case "${1:-}" in
    "") ;;
    --all) ALL=1 ;;
    -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "build-web.sh: unknown option '$1'" >&2; exit 2 ;;
esac
JOBS="$(nproc)"
scripts/install-deps.sh
PREFIX="$(scripts/build-web-deps.sh --jobs "$JOBS" | tail -n 1)"

# The cards' tracker data, from the native build's own tool.
EXTRA=()
if [ -n "${MORVANTA_DEBUG_INFO:-}" ]; then
    EXTRA+=(-DMORVANTA_DEBUG_INFO="$MORVANTA_DEBUG_INFO")
fi
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DMORVANTA_WERROR=ON "${EXTRA[@]}"
fi
cmake --build build -j "$JOBS" --target morvanta_trackers

WEB_ARGS=(-DMORVANTA_WEB_LIBS="$PREFIX" -DMORVANTA_HOST_RAW_DIR="$PWD/build/share/morvanta/raw"
          -DCMAKE_BUILD_TYPE=Release -DMORVANTA_WERROR=ON)
# A build made with another prefix of libraries starts afresh (its found libraries are cached).
if [ -f build-web/CMakeCache.txt ] &&
    ! grep -qxF "MORVANTA_WEB_LIBS:PATH=$PREFIX" build-web/CMakeCache.txt; then
    rm -rf build-web/CMakeCache.txt build-web/CMakeFiles
fi
emcmake cmake -S . -B build-web -G Ninja "${WEB_ARGS[@]}" >/dev/null
if [ "$ALL" = 1 ]; then
    cmake --build build-web -j "$JOBS"
else
    cmake --build build-web -j "$JOBS" --target morvanta_site
fi
echo "$PWD/build-web/site"
