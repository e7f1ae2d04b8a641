#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo in the stand-in handset. Options
# are passed to the handset (see `build/handset --help`). Without any, it opens a window
# when a display answers (Esc stops it); otherwise it runs headless and writes
# snapshots to shots/ and statistics at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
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
