#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo in the stand-in handset. Options
# are passed to the handset (see `build/handset --help`). Without any, it opens a window
# when there is a display (Esc stops it); otherwise it runs headless and writes
# snapshots to shots/ and statistics at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    set -- --shots shots --stats
fi
exec build/handset "$@"
