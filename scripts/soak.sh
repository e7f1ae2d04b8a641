#!/usr/bin/env bash
# Soak: ten playlist cycles of the applet in the handset, headless on the virtual clock.
# Prints, for every cycle, the platform blocks and interface objects the applet holds and
# the handset's resident memory as the cycle ends (the first scene switched in again),
# then checks that from the second cycle on the counts stay the same and the resident
# memory stays level, within TOLERANCE_KB (2 MB unless set).
#
#   scripts/soak.sh [BUILD_FOLDER]      (default: build; CYCLES=10 TOLERANCE_KB=2048)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
cycles=${CYCLES:-10}
tolerance_kb=${TOLERANCE_KB:-2048}
handset="$build/handset"
if [[ ! -x "$handset" ]]; then
    echo "soak: no handset at $handset (build first)" >&2
    exit 2
fi

# Every cycle after the first lasts 10215 frames at 16 ms a frame (the first, 9585): this
# is enough for the cycles asked for.
frames=$((cycles * 10215))
report=$(mktemp)
trap 'rm -f "$report"' EXIT

echo "soak: $cycles cycles, $frames frames: $handset --headless --seed 1 --frames $frames --cycle-report --strict --stats"
start=$(date +%s)
status=0
"$handset" --headless --seed 1 --frames "$frames" --cycle-report --strict --stats >"$report" || status=$?
echo "soak: the handset exited $status after $(( $(date +%s) - start )) s"

grep '^cycle=' "$report" | head -n "$cycles" | awk -v want="$cycles" -v tolerance="$tolerance_kb" '
    function field(name,   i, pair) {
        for (i = 1; i <= NF; ++i) {
            split($i, pair, "=")
            if (pair[1] == name) return pair[2]
        }
        return ""
    }
    {
        n = field("cycle"); blocks[n] = field("live_blocks"); objects[n] = field("live_objects")
        rss[n] = field("rss_kb"); peak[n] = field("peak_rss_kb")
        printf "cycle %2d  frames %6d  live_blocks %4d  live_objects %2d  rss %7d kB  peak %7d kB\n",
               n, field("frames"), blocks[n], objects[n], rss[n], peak[n]
        count = n
    }
    END {
        failed = 0
        if (count < want) { printf "soak: only %d of %d cycles reported\n", count, want; failed = 1 }
        low = rss[2]; high = rss[2]
        for (n = 2; n <= count; ++n) {
            if (blocks[n] != blocks[2] || objects[n] != objects[2]) {
                printf "soak: cycle %d holds %d blocks and %d objects, cycle 2 held %d and %d\n",
                       n, blocks[n], objects[n], blocks[2], objects[2]
                failed = 1
            }
            if (rss[n] < low) low = rss[n]
            if (rss[n] > high) high = rss[n]
        }
        if (count >= 2) {
            printf "soak: from cycle 2 on, resident memory %d to %d kB (spread %d kB), peak %d to %d kB\n",
                   low, high, high - low, peak[2], peak[count]
            if (high - low > tolerance || peak[count] - peak[2] > tolerance) {
                printf "soak: resident memory moved by more than %d kB\n", tolerance
                failed = 1
            }
        }
        exit failed
    }' || status=1

tail -n 1 "$report"
if [[ $status -ne 0 ]]; then
    echo "soak: FAILED" >&2
    exit 1
fi
echo "soak: level"
