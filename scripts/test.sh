#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in two configurations:
# g++ with warnings as errors, and clang with AddressSanitizer + UndefinedBehaviorSanitizer;
# between them, the WebGL library's tests in headless Chromium against the g++ build's Mesa;
# then the module's unit tests and its contract check for the 32-bit targets, the
# handset's class of processor among them: ARMv5TE Thumb (under qemu-user as an ARM926),
# armhf (ARMv7 Thumb-2, under qemu-user) and i686; last, the web page (emscripten) against
# the handset, in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
# One run at a time in a checkout: two would build into the same folders under each other.
lock=.test.sh.lock
exec 9>>"$lock"
if ! flock -n 9; then
    echo "test.sh: another scripts/test.sh is running in this checkout (process $(cat "$lock" 2>/dev/null || echo unknown)); wait for it or stop it" >&2
    exit 1
fi
echo $$ >"$lock"
scripts/setup.sh

jobs=$(nproc)

echo "== g++ build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO3D_WERROR=ON -DDEMO3D_BUILD_TESTS=ON -DDEMO3D_BUILD_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== WebGL library in headless Chromium against Mesa"
scripts/test-web.sh build build-web-gles1

echo "== clang build with ASan + UBSan"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO3D_WERROR=ON -DDEMO3D_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

for target in armv5te:arm-linux-gnueabi-armv5te-thumb armhf:arm-linux-gnueabihf i686:i686-linux-gnu; do
    name=${target%%:*}
    echo "== $name cross build"
    cmake -S . -B "build-$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO3D_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/${target#*:}.cmake"
    cmake --build "build-$name" -j"$jobs"
    ctest --test-dir "build-$name" --output-on-failure -j"$jobs"
done

echo "== web page (emscripten) against the handset, in headless Chromium"
DEMO3D_WERROR=1 scripts/build-web.sh
python3 tests/web/web_test.py build/handset build-web
