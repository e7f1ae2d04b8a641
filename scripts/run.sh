#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo in the stand-in handset. Options
# are passed to the handset (see `build/handset --help`). Without any, it opens a window
# when a display answers (Esc stops it); otherwise it runs headless and writes
# snapshots to shots/ and statistics at the end. With --web it builds the web page and
# serves it on 127.0.0.1:8000 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --web ]; then
    # The page instead: built into build-web/ and served on this machine only.
    scripts/build-web.sh
    echo "demo3d: open http://127.0.0.1:8000/ (options after #, e.g. http://127.0.0.1:8000/#seed=1); Ctrl+C stops"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web
fi
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
# The handset knows whether a window can be shown here (a display that answers, on a
# driver that shows windows); without one it runs headless, and says so when a display
# was named.
if [ $# -eq 0 ] && ! build/handset --probe-window 2>/dev/null; then
    set -- --shots shots --stats
fi
exec build/handset "$@"
