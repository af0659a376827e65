#!/usr/bin/env bash
# The web site's benchmark: builds the site, the WebAssembly benchmark and the native benchmarks
# it is measured against, then prints the tables of tests/web/bench.mjs (first visit's size, start
# to first frame, the 3D frame against native, the tracker as WebAssembly against native) and
# tests/web/bench-ar.mjs (web AR with a fake camera: the page's frame while searching, camera frame
# to pose, static jitter, the smoothing's lag, tracking in the worker against native).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh --all
cmake --build build -j "$(nproc)" --target morvanta-render-bench morvanta-ar-bench morvanta-target
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node tests/web/bench.mjs
node tests/web/bench-ar.mjs
