#!/bin/sh
# Builds test_engine_web by hand with em++ (what cmake/WebTests.cmake does in the web build), into
# build/web-hand/, then runs it in headless Chromium when given --run [gtest flags...].
#   tests/web/build-wasm-test.sh [--run [--gtest_filter=...]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/web-hand"
mkdir -p "$out/obj" "$out/glue"
ln -sfn /usr/include/glm "$out/glue/glm"
ln -sfn /usr/include/nlohmann "$out/glue/nlohmann"
gtest=/usr/src/googletest
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

flags="-std=c++20 -O2 -fexceptions -Wall -Wextra -Wpedantic -Werror -I$root/src -I$root/tests -isystem $out/glue -isystem $gtest/googletest/include"
gflags="-std=c++20 -O2 -fexceptions -w -I$gtest/googletest -I$gtest/googletest/include -I$gtest/googlemock -I$gtest/googlemock/include"

objs=""
compile() {  # source object flags...
    src=$1 obj=$2
    shift 2
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root/src/platform/web" "$root/tests/platform/web" -name '*.h' -newer "$obj" 2>/dev/null)" ]; then
        echo "em++ $(basename "$src")"
        em++ "$@" -c "$src" -o "$obj"
    fi
    objs="$objs $obj"
}
compile "$gtest/googletest/src/gtest-all.cc" "$out/obj/gtest-all.o" $gflags
for src in "$root"/src/platform/web/*.cpp "$root"/src/platform/device/Uuid.cpp \
           "$root"/src/platform/core/Files.cpp "$root"/tests/platform/web/*.cpp; do
    compile "$src" "$out/obj/$(basename "$src" .cpp).o" $flags
done
echo "link test_engine_web.js"
em++ -O2 -fexceptions $objs -o "$out/test_engine_web.js" \
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 \
    -sENVIRONMENT=web -lidbfs.js -sFORCE_FILESYSTEM=1
if [ "${1:-}" = "--run" ]; then
    shift
    exec node "$root/tests/web/run-wasm-test.mjs" "$out/test_engine_web.js" "$@"
fi
