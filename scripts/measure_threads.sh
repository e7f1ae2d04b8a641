#!/usr/bin/env bash
# The cost of one headless playlist cycle against llvmpipe's rasteriser threads
# (LP_NUM_THREADS) at several bitmap sizes: the measurements behind the handset's table
# of thread counts (host/mesa/MesaTuning.cpp). For every size the thread counts take
# turns, RUNS rounds, so that a change in the machine's load falls on all of them alike;
# the median of each is printed as CSV on stdout:
#   size,threads,wall_s,cpu_s,minor_faults,load1
# cpu_s is user + system time of the whole process, the rasteriser threads included; load1
# is the median of the one-minute load average as each run ended.
# BUSY=N adds load of its own: N busy loops, one per core's worth, for the whole measurement
# (stopped at the end), so that the same counts can be compared on a quiet and a loaded
# machine side by side.
#
#   scripts/measure_threads.sh > bench/figures/threads.csv
#   HANDSET=/elsewhere/handset RUNS=5 SIZES="240x320" THREADS="0 2" scripts/measure_threads.sh
#   BUSY=12 SIZES=1280x720 THREADS="4 14" FRAMES=2700 scripts/measure_threads.sh
set -euo pipefail
cd "$(dirname "$0")/.."

handset=${HANDSET:-build-release/handset}
runs=${RUNS:-3}
frames=${FRAMES:-9585}  # one playlist cycle at 16 ms a frame
sizes=${SIZES:-"176x208 240x320 480x640 1280x720"}
threads=${THREADS:-"0 1 2 4 8"}
busy=${BUSY:-0}

if [ ! -x "$handset" ]; then
    echo "no handset at $handset (build with -DCMAKE_BUILD_TYPE=Release into build-release/)" >&2
    exit 1
fi

median() {  # median KEY < lines of key=value pairs
    python3 -c '
import statistics, sys
key = sys.argv[1]
values = [float(pair.split("=", 1)[1]) for line in sys.stdin for pair in line.split() if pair.startswith(key + "=")]
print(f"{statistics.median(values):g}")' "$1"
}

results=$(mktemp)
loops=()
stop() {
    for pid in "${loops[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -f "$results"
}
trap stop EXIT
for ((i = 0; i < busy; i++)); do
    bash -c 'while :; do :; done' &
    loops+=($!)
done
echo "size,threads,wall_s,cpu_s,minor_faults,load1"
for size in $sizes; do
    : >"$results"
    for ((run = 0; run < runs; run++)); do
        for count in $threads; do
            line=$(scripts/measured_run.py --env "LP_NUM_THREADS=$count" -- \
                "$handset" --headless --seed 1 --frames "$frames" --size "$size")
            echo "$count $line load1=$(cut -d' ' -f1 /proc/loadavg)" >>"$results"
        done
    done
    for count in $threads; do
        mine=$(grep "^$count " "$results")
        echo "$size,$count,$(median wall_s <<<"$mine"),$(median cpu_s <<<"$mine"),$(median minor_faults <<<"$mine"),$(median load1 <<<"$mine")"
    done
done
