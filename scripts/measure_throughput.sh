#!/usr/bin/env bash
# This tree's handset against an earlier commit's, side by side on this machine: one
# headless playlist cycle (seed 1) at 240x320 and 1280x720, each without and with a
# snapshot of every frame (--shots DIR --every 1). The earlier commit is built in a
# temporary worktree (Release) and removed afterwards; this tree's Release build is
# brought up to date in build-release/. The two take turns, RUNS rounds, the first of
# each pair alternating, so that a change in the machine's load falls on both alike.
# Prints, per case, the medians of wall time, CPU time (user + system, all threads) and
# minor page faults, and the ratios earlier / now (above 1: now is faster or cheaper).
#
#   scripts/measure_throughput.sh bbeb01b            # RUNS=3 by default
#   RUNS=5 CASES="240x320 240x320:every1" scripts/measure_throughput.sh bbeb01b
#
# LP_NUM_THREADS and glibc's MALLOC_*_ variables are removed from the handsets'
# environment, so that each makes its own choice.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
    echo "usage: $0 EARLIER-COMMIT" >&2
    exit 2
fi
earlier=$(git rev-parse --verify --quiet "$1^{commit}") || {
    echo "$0: $1 is no commit of this repository" >&2
    exit 2
}
runs=${RUNS:-3}
cases=${CASES:-"240x320 240x320:every1 1280x720 1280x720:every1"}
jobs=${JOBS:-4}

work=$(mktemp -d "${TMPDIR:-/tmp}/demo3d-throughput-XXXXXX")
cleanup() {
    git worktree remove --force "$work/earlier" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "building this tree (build-release/) and ${earlier:0:12} (in $work/earlier)" >&2
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$jobs" --target handset >/dev/null
git worktree add --detach "$work/earlier" "$earlier" >/dev/null 2>&1
cmake -S "$work/earlier" -B "$work/earlier/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/earlier/build-release" -j"$jobs" --target handset >/dev/null

now_handset=build-release/handset
earlier_handset=$work/earlier/build-release/handset
clean_env=(--unset LP_NUM_THREADS --unset MALLOC_MMAP_THRESHOLD_ --unset MALLOC_TRIM_THRESHOLD_
           --unset MALLOC_TOP_PAD_ --unset MALLOC_MMAP_MAX_ --unset GLIBC_TUNABLES)

run_one() {  # run_one HANDSET SIZE SNAPSHOTS(yes|no): prints the measured line
    local args=("$1" --headless --seed 1 --size "$2")
    if [ "$3" = yes ]; then
        args+=(--shots "$work/shots" --every 1)
    fi
    local line
    line=$(scripts/measured_run.py "${clean_env[@]}" -- "${args[@]}") || true
    rm -rf "$work/shots"
    case "$line" in
        *status=0) echo "$line" ;;
        *) echo "$0: $1 failed: $line" >&2; exit 1 ;;
    esac
}

python_summary='
import statistics, sys
def median(lines, key):
    return statistics.median(float(p.split("=", 1)[1]) for l in lines for p in l.split() if p.startswith(key + "="))
earlier = [l for l in open(sys.argv[1]) if l.strip()]
now = [l for l in open(sys.argv[2]) if l.strip()]
figures = []
for key, name in (("wall_s", "wall"), ("cpu_s", "cpu"), ("minor_faults", "faults")):
    a, b = median(earlier, key), median(now, key)
    figures.append(f"{name} {a:g} -> {b:g} ({a / b:.2f}x)" if b > 0 else f"{name} {a:g} -> {b:g}")
print(f"{sys.argv[3]:<18} " + ", ".join(figures))
'

echo "earlier: ${earlier:0:12}; now: $(git rev-parse --short=12 HEAD)$(git diff --quiet HEAD -- host contract src || echo ' with changes'); runs: $runs; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "case               medians earlier -> now (earlier / now)"
for item in $cases; do
    size=${item%%:*}
    snapshots=no
    [ "$item" != "$size" ] && snapshots=yes
    : >"$work/earlier.txt"
    : >"$work/now.txt"
    for ((run = 0; run < runs; run++)); do
        if ((run % 2 == 0)); then
            run_one "$earlier_handset" "$size" "$snapshots" >>"$work/earlier.txt"
            run_one "$now_handset" "$size" "$snapshots" >>"$work/now.txt"
        else
            run_one "$now_handset" "$size" "$snapshots" >>"$work/now.txt"
            run_one "$earlier_handset" "$size" "$snapshots" >>"$work/earlier.txt"
        fi
    done
    label=$size
    [ "$snapshots" = yes ] && label="$size --every 1"
    python3 -c "$python_summary" "$work/earlier.txt" "$work/now.txt" "$label"
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
