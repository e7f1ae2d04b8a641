#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo in the stand-in handset. Options
# are passed to the handset (see `build/handset --help`); without any, it runs headless
# and writes snapshots to shots/ and statistics at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
    set -- --shots shots --stats
fi
exec build/handset "$@"
