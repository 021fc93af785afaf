#!/usr/bin/env bash
# Installs what is missing, builds a preset (default: release) and runs its whole test suite.
#   scripts/test.sh [debug|release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
