#!/usr/bin/env bash
# Installs what is missing, builds the release preset and plays the game headless with the
# autoplay bot for 120 seconds of game time. Extra arguments go to quorvane.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/app/quorvane --headless --autoplay --seconds 120 "$@"
