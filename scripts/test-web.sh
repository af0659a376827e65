#!/usr/bin/env bash
# The web build's tests, installing what they need: the site and its node programs
# (scripts/build-web.sh --all), the engine, app and scenario tests as WebAssembly under node, then
# the site's tests in Debian's Chromium (headless, WebGL 2 through SwiftShader) driven by
# puppeteer-core from npm (which downloads no browser). Exits non-zero on any failure.
#   scripts/test-web.sh                 everything
#   scripts/test-web.sh -- FILES...     the browser tests of these files only (tests/web/*.test.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."
BROWSER_TESTS=()
if [ $# -gt 0 ]; then
    if [ "$1" != "--" ]; then
        sed -n '2,8p' "$0" >&2
        exit 2
    fi
    shift
    BROWSER_TESTS=("$@")
fi
JOBS="$(nproc)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v chromium >/dev/null 2>&1; then
    echo "Installing: chromium"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends chromium
fi

scripts/build-web.sh --all
# The tour's pictures are compared with the native program's own; the AR tests play videos the native
# morvanta-target records.
cmake --build build -j "$JOBS" --target morvanta morvanta-target

echo "== WebAssembly tests under node"
ctest --test-dir build-web --output-on-failure -j "$JOBS" --timeout 1200

echo "== the site in Chromium"
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
if [ ${#BROWSER_TESTS[@]} -eq 0 ]; then
    BROWSER_TESTS=(tests/web/*.test.mjs)
fi
MORVANTA_NATIVE_BUILD="$PWD/build" MORVANTA_SITE="$PWD/build-web/site" \
    node --test --test-concurrency="$JOBS" "${BROWSER_TESTS[@]}"
