#!/usr/bin/env bash
# Installs what is needed, builds the app and the tools the README shows (morvanta,
# morvanta-target and the cards' tracker data), and runs the app. Extra arguments go to the app
# (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/install-deps.sh"
cmake -S . -B build -G Ninja -DMORVANTA_WERROR=ON
cmake --build build -j "$(nproc)" --target morvanta morvanta-target morvanta_trackers
exec build/src/main/morvanta "$@"
