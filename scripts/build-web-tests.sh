#!/usr/bin/env bash
# Builds the browser side of the WebGL library's tests with emscripten into the folder
# given (default build-web-gles1): gles1_browser_tests.js and page.html.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build-web-gles1}"
# Debian's emscripten runs its JavaScript tools on the system Node.js, whose packaged
# modules (acorn among them) live here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S tests/web/gles1 -B "$out" -DCMAKE_BUILD_TYPE=Release -DDEMO3D_WERROR=ON >/dev/null
cmake --build "$out" -j"$(nproc)"
