#!/usr/bin/env bash
# Serves the web site that scripts/build-web.sh built on http://127.0.0.1:PORT/ (8080 unless
# --port says another), for a browser on this machine. A phone needs HTTPS for its camera: put the
# site's folder on any HTTPS static host instead (see the README).
#   scripts/serve-web.sh [--site DIR] [--port N]
set -euo pipefail
cd "$(dirname "$0")/.."
SITE=build-web/site
PORT=8080
while [ $# -gt 0 ]; do
    case "$1" in
        --site) SITE="$2"; shift 2 ;;
        --port) PORT="$2"; shift 2 ;;
        -h | --help) sed -n '2,6p' "$0"; exit 0 ;;
        *) echo "serve-web.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done
if [ ! -f "$SITE/index.html" ]; then
    echo "serve-web.sh: no site in $SITE: build it with scripts/build-web.sh" >&2
    exit 2
fi
exec node scripts/web-server.mjs --root "$SITE" --port "$PORT"
