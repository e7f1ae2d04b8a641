#!/usr/bin/env bash
# The WebGL library's tests: builds the browser side with emscripten, draws every feature
# tile and runs every rule case in one headless Chromium, then compares the tiles with
# Mesa's through the native comparison test of the g++ build given (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
native_build="${1:-build}"
web_build="${2:-build-web-gles1}"

chromium_binary=""
for candidate in chromium chromium-browser; do
    if command -v "$candidate" >/dev/null 2>&1; then
        chromium_binary="$candidate"
        break
    fi
done
if ! command -v emcmake >/dev/null 2>&1 || [ -z "$chromium_binary" ]; then
    echo "SKIPPED: the WebGL library's tests need emscripten and chromium, which could not be installed" >&2
    exit 0
fi
comparison="$native_build/tests/web/gles1/web_gles1_mesa_comparison"
if [ ! -x "$comparison" ]; then
    echo "No $comparison: build the g++ configuration first" >&2
    exit 1
fi

scripts/build-web-tests.sh "$web_build"

profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
sandbox=()
if [ "$(id -u)" -eq 0 ]; then
    sandbox=(--no-sandbox)
fi
page="file://$(realpath "$web_build")/page.html"
# The page draws everything while it loads; virtual time lets Chromium dump it at once.
timeout 300 "$chromium_binary" --headless "${sandbox[@]}" --use-gl=angle --use-angle=swiftshader \
    --enable-unsafe-swiftshader --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --virtual-time-budget=100000000 \
    --dump-dom "$page" >"$web_build/page-dump.html" 2>"$web_build/chromium.log" || {
    echo "Chromium failed; its log:" >&2
    tail -20 "$web_build/chromium.log" >&2
    exit 1
}
python3 - "$web_build/page-dump.html" "$web_build/results.txt" <<'PYTHON'
import html, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
found = re.search(r'<pre id="result">(.*?)</pre>', page, re.S)
open(sys.argv[2], "w", encoding="utf-8").write(html.unescape(found.group(1)) if found else "")
PYTHON

DEMO3D_WEB_GLES1_RESULTS="$(realpath "$web_build/results.txt")" "$comparison"
