#!/usr/bin/env bash
# The browser build's tests: installs what is missing, builds the page (build/web) and the native
# pieces the tests run beside it (the event sink, quorvane), then runs the end-to-end tests in
# headless Chromium and, when they are built, the wasm unit tests. Exits non-zero on any failure.
#   scripts/test-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build-web.sh

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target event-sink quorvane

# npm ci leaves node_modules/.package-lock.json: older than the lock means the lock moved on.
# puppeteer-core never downloads a browser; the tests drive the installed Chromium.
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi

failed=0
echo "test-web: the page in headless Chromium"
node --test --test-concurrency=1 tests/web/*.test.mjs || failed=1

# The browser pieces' unit tests, built with the page: a missing program fails, unless
# QV_SKIP_WASM_TESTS=1 says to leave them out.
wasm_tests=build/web/tests/test_engine_web.js
if [ "${QV_SKIP_WASM_TESTS:-0}" = 1 ]; then
  echo "test-web: QV_SKIP_WASM_TESTS=1; the wasm unit tests are left out"
elif [ ! -f "$wasm_tests" ]; then
  echo "test-web: no $wasm_tests (is QV_WEB_TESTS off, or QV_WEB_EXCEPTIONS changed?)" >&2
  failed=1
else
  echo "test-web: the wasm unit tests ($wasm_tests)"
  node tests/web/run-wasm-test.mjs "$wasm_tests" || failed=1
fi

if [ "$failed" -ne 0 ]; then
  echo "test-web: FAILED" >&2
  exit 1
fi
echo "test-web: all passed"
