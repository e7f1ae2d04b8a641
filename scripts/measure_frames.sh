#!/usr/bin/env bash
# Instructions per frame of every scene, as the applet runs them on a GL that does
# nothing (bench/driver/demo3d_frames): ARMv5TE Thumb and armhf under qemu-user, x86-64
# under callgrind. Builds what is missing (the test command's build folders: build,
# build-armv5te, build-armhf; optimised as the module ships, -O2) and prints a Markdown
# table.
#   scripts/measure_frames.sh [FRAMES] [SETTLE]
# FRAMES per count (whole timer callbacks of 9; default 18) after SETTLE frames (default
# 450, 7.2 s on the 16 ms clock: the spring scene's ropes start straight and at rest).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-18}
settle=${2:-450}
jobs=$(nproc)

build() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$dir" -j"$jobs" --target demo3d_frames >/dev/null
}
build build
build build-armv5te -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabi-armv5te-thumb.cmake
build build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake

count() {
    scripts/count_instructions.py --runner "$1" --frames "$frames" -- \
        "$2/bench/demo3d_frames" --scene "$3" --settle "$settle" --frames '{frames}'
}

echo "| scene | ARMv5TE Thumb (qemu) | armhf Thumb-2 (qemu) | x86-64 (callgrind) |"
echo "|---|---|---|---|"
for scene in flag cubes model spheres springs; do
    echo "| $scene | $(count qemu-armv5te build-armv5te "$scene") | $(count qemu-armhf build-armhf "$scene") | $(count callgrind build "$scene") |"
done
