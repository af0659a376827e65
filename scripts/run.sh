#!/usr/bin/env bash
# Installs what is needed, builds and runs the app. Extra arguments go to the app (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/install-deps.sh"
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target morvanta
exec build/src/main/morvanta "$@"
