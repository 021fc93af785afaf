#!/usr/bin/env bash
# Builds the browser build into build/web/: index.html, quorvane.js, quorvane.wasm and
# quorvane.data (the assets and the font). Installs what is missing first.
#   scripts/build-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Emscripten's JavaScript optimizer needs acorn, which Debian installs beside its other node
# modules; a node from elsewhere does not look there.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# ccache keys on paths relative to the checkout, so every clean clone reuses earlier compiles.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "build-web: build/web/index.html ($(du -k build/web/quorvane.wasm | cut -f1) KiB of wasm)"
