#!/usr/bin/env bash
# The README's picture of the web page: builds the page, serves it on this machine only and
# lets headless Chromium photograph it (docs/web-page.png by default) at a frame of the
# flag scene, seed 1, virtual clock.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/web-page.png}")
scripts/build-web.sh >/dev/null
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
python3 - "$out" "$profile" "${sandbox[@]}" <<'PYTHON'
import functools, http.server, subprocess, sys, threading
out, profile, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory="build-web"))
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/index.html#seed=1&frames=300&clock=virtual&pace=0" % server.server_address[1]
subprocess.run(["chromium", "--headless", *extra, "--use-gl=angle", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--virtual-time-budget=100000000", "--hide-scrollbars",
                "--window-size=720,860", "--screenshot=" + out, url], check=True, capture_output=True, timeout=600)
server.shutdown()
print("web-screenshot: wrote", out)
PYTHON
