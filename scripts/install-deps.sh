#!/usr/bin/env bash
# Installs the Debian packages Quorvane builds, tests and runs with; does nothing when all are there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config
  libglm-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev ca-certificates libicu-dev uuid-dev
  libsdl2-dev libepoxy-dev libimgui-dev libopenal-dev libstb-dev fonts-dejavu-core libgl1 libgl1-mesa-dri libglx-mesa0
  libgtest-dev libgmock-dev libcpp-httplib-dev xvfb xauth
  libbenchmark-dev libbullet-dev clang-format ccache
  # The fuzz targets: clang's libFuzzer and sanitizer runtimes (scripts/fuzz.sh).
  clang-14 libclang-rt-14-dev
  # The browser build and its tests in headless Chromium (em++'s optimizer needs acorn).
  emscripten node-acorn chromium
)
# A node and npm from elsewhere (a newer one) stay: Debian's only come when the commands are
# missing.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
