#!/usr/bin/env bash
# Builds the web page into build-web/: index.html, demo3d.js and demo3d.wasm, the
# applet's asset and the skin whose keys are the page's keypad. Installs Debian's
# emscripten when it is missing. Prints the gzipped size of what the page loads.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcmake >/dev/null 2>&1; then
    scripts/setup.sh web
fi
# Debian's emscripten runs its JavaScript tools with the system's Node.js; its modules
# (acorn) are in Debian's Node.js folder.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# Debian's emscripten is offline: its prebuilt system libraries are all it has.
export EM_FROZEN_CACHE=1

out=build-web
config=(-DCMAKE_BUILD_TYPE=MinSizeRel)
[ "${DEMO3D_WERROR:-0}" = 1 ] && config+=(-DDEMO3D_WERROR=ON)
emcmake cmake -S web -B "$out/cmake" "${config[@]}" >/dev/null
cmake --build "$out/cmake" -j"$(nproc)"
cp web/host/page/index.html "$out/cmake/demo3d.js" "$out/cmake/demo3d.wasm" "$out/"
cp assets/american_flag.tga "$out/"
# The handset's skin of the device's size: the page draws its keys as the keypad.
cp skins/candybar240/skin.json "$out/"
size() { gzip -9c "$1" | wc -c; }
total=0
for file in index.html demo3d.js demo3d.wasm american_flag.tga skin.json; do
    bytes=$(size "$out/$file")
    total=$((total + bytes))
    printf 'build-web: %-18s %7d bytes gzipped\n' "$file" "$bytes"
done
printf 'build-web: the page loads %d bytes gzipped\n' "$total"
