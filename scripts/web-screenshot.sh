#!/usr/bin/env bash
# The README's pictures of the web page: builds the page, serves it on this machine only and
# has headless Chromium photograph it mid-run (seed 1, virtual clock) as a phone
# (390x844 at 3 device pixels per CSS pixel, touch) and a laptop (1280x720) see it:
# docs/web-phone.png and docs/web-laptop.png, or the same names in the folder given.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
scripts/build-web.sh >/dev/null
python3 tests/web/page_test.py --pictures build-web "$out"
