#!/usr/bin/env bash
# Serves the browser build (build/web) on 127.0.0.1 until Ctrl-C, building it first when it is
# missing. Node's own http server (tests/web/static-server.mjs); no npm packages needed.
#   scripts/serve-web.sh [PORT]      (default 8080; 0 picks a free one)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -gt 65535 ]; then
  echo "serve-web: the port must be a number from 0 to 65535, not \"$port\"" >&2
  exit 2
fi
if [ ! -f build/web/index.html ]; then
  bash scripts/build-web.sh
elif ! command -v node >/dev/null 2>&1; then
  bash scripts/install-deps.sh
fi
exec node tests/web/static-server.mjs build/web "$port"
