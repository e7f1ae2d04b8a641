#!/usr/bin/env bash
# Instructions per frame of every scene, as the applet runs them on a GL that does
# nothing (bench/driver/demo3d_frames): ARMv5TE Thumb and armhf under qemu-user, x86-64
# under callgrind. Builds what is missing (the test command's build folders: build,
# build-armv5te, build-armhf; optimised as the module ships, -O2) and prints a Markdown
# table.
#   scripts/measure_frames.sh [FRAMES] [SETTLE]
#   scripts/measure_frames.sh --cycle [armv5te|armhf]
# FRAMES per count (whole timer callbacks of 9; default 18) after SETTLE frames (default
# 450, 7.2 s on the 16 ms clock: the spring scene's ropes start straight and at rest).
# --cycle counts every frame of a whole playlist cycle on the real timeline, from the
# start to the switch back to the flag scene and a little past it (9700 frames), under
# qemu (ARMv5TE by default; some four minutes), and prints each scene's mean and largest
# frame and the largest frames of the cycle against the 6.7 M budget, each named by its
# frame, scene and distance from the scene's switch.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

build() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$dir" -j"$jobs" --target demo3d_frames >/dev/null
}

if [ "${1:-}" = "--cycle" ]; then
    target=${2:-armv5te}
    case $target in
    armv5te) build build-armv5te -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabi-armv5te-thumb.cmake ;;
    armhf) build build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake ;;
    *) echo "--cycle takes armv5te or armhf" >&2; exit 2 ;;
    esac
    exec scripts/count_instructions.py --runner "qemu-$target" --per-frame --top 10 -- \
        "build-$target/bench/demo3d_frames" --scene flag --frames 9700 --scene-log
fi
frames=${1:-18}
settle=${2:-450}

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
