#!/usr/bin/env bash
# Installs what is missing, builds the release preset and opens the game's window. Without a
# display it plays headless instead, the autoplay bot at the controls for 120 seconds of game
# time, and says so in one line. Extra arguments go to quorvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/app/quorvane "$@"
