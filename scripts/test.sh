#!/usr/bin/env bash
# Installs what is missing, builds a preset (default: release) and runs its whole test suite.
# The window and GL tests need a display: without one the suite runs under Xvfb (Mesa's software
# renderer), where a window that cannot open fails its test instead of skipping it. The release
# run then builds the browser build and runs its tests in headless Chromium (scripts/test-web.sh).
#   scripts/test.sh [debug|release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# The window's sounds go nowhere during the tests (OpenAL Soft's null driver); the tests that
# listen pick its wave file writer themselves.
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
# Mesa, X and SDL keep a few allocations for the life of the process; they are not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" env QV_REQUIRE_DISPLAY=1 ctest --preset "$preset" || status=$?
else
  ctest --preset "$preset" || status=$?
fi
# The release run also takes the browser build through its tests in headless Chromium
# (QV_SKIP_WEB=1 leaves them out).
if [ "$preset" = release ] && [ "${QV_SKIP_WEB:-0}" != 1 ]; then
  bash scripts/test-web.sh || status=1
fi
exit "$status"
