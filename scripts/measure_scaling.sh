#!/usr/bin/env bash
# Frames per second of the whole headless pipeline (module, handset, Mesa's llvmpipe) at
# several bitmap sizes. Each size plays one whole playlist cycle on the virtual clock
# RUNS times; the median run (by fps) is kept. Prints CSV on stdout:
#   size,width,height,fps,applet_host_share,startup_ms
# fps is the statistics line's: presented frames over the wall time of the whole run,
# start-up included. A handset without the detailed statistics gives n/a for the rest.
#
#   scripts/measure_scaling.sh > bench/figures/scaling.csv
#   HANDSET=/elsewhere/build/handset RUNS=5 SIZES="240x320" scripts/measure_scaling.sh
set -euo pipefail
cd "$(dirname "$0")/.."

handset=${HANDSET:-build-release/handset}
runs=${RUNS:-3}
frames=${FRAMES:-9585}  # one playlist cycle at 16 ms a frame
sizes=${SIZES:-"176x208 240x320 480x640 1280x720"}

if [ ! -x "$handset" ]; then
    echo "no handset at $handset (build with -DCMAKE_BUILD_TYPE=Release into build-release/)" >&2
    exit 1
fi

value() {  # value KEY LINE
    local pair
    for pair in $2; do
        if [ "${pair%%=*}" = "$1" ]; then
            echo "${pair#*=}"
            return
        fi
    done
    echo "n/a"
}

echo "size,width,height,fps,applet_host_share,startup_ms"
for size in $sizes; do
    results=()
    for ((run = 0; run < runs; run++)); do
        line=$("$handset" --seed 1 --frames "$frames" --size "$size" --stats | tail -n 1)
        results+=("$(value fps "$line") $(value applet_host_share "$line") $(value startup_ms "$line")")
    done
    median=$(printf '%s\n' "${results[@]}" | sort -n -k1,1 | sed -n "$(((runs + 1) / 2))p")
    read -r fps share startup <<<"$median"
    echo "$size,${size%x*},${size#*x},$fps,${share%\%},$startup"
done
