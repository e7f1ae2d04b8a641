#!/usr/bin/env bash
# Installs what playing needs when it is missing, builds the handset, and plays the demo.
# Options are passed to the handset (see `build/handset --help`), and relative paths in
# them are the caller's: the handset runs in the folder this was called from. Without
# any, it opens a window when a display answers (Esc stops it); otherwise it runs one
# cycle headless and writes snapshots to the repository's shots/ and statistics at the
# end. `scripts/run.sh --web [--port N]` builds the web page instead and serves it on
# 127.0.0.1 (port 8000 unless told).
set -euo pipefail
caller=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = --web ]; then
    shift
    port=8000
    while [ $# -gt 0 ]; do
        case $1 in
        --port)
            [ $# -ge 2 ] || { echo "demo3d: --port needs a number" >&2; exit 2; }
            port=$2
            shift 2
            ;;
        --port=*)
            port=${1#--port=}
            shift
            ;;
        *)
            echo "demo3d: --web takes only --port N (the page's own options go after # in its address)" >&2
            exit 2
            ;;
        esac
    done
    scripts/setup.sh web
    scripts/build-web.sh
    exec python3 scripts/serve_page.py build-web "$port"
fi

scripts/setup.sh play
jobs=${DEMO3D_JOBS:-$(nproc)}
first=0
[ -x build/handset ] || first=1
if [ $first = 1 ]; then
    echo "demo3d: building the handset and the applet for the first time; this takes a few minutes" >&2
fi
log=build/build.log
mkdir -p build
# Only what playing needs: the tests and benchmarks are scripts/test.sh's.
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO3D_BUILD_TESTS=OFF -DDEMO3D_BUILD_BENCH=OFF \
        >"$log" 2>&1 || { echo "demo3d: configuring the build failed; the end of $log:" >&2; tail -n 25 "$log" >&2; exit 1; }
else
    : >"$log"
fi
# Progress: one updating line on a terminal, a line per finished part otherwise.
show_progress() {
    local line percent shown width
    width=$(tput cols 2>/dev/null || echo 80)
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        percent=
        if [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]]; then
            percent=${BASH_REMATCH[1]}
            line=${BASH_REMATCH[2]}
        elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
            percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
            line=${BASH_REMATCH[3]}
        fi
        [ -n "$percent" ] || continue
        if [[ $line =~ ^Building\ [A-Z]+\ object\ .*/([^/]+)\.o$ ]]; then
            line="compiling ${BASH_REMATCH[1]}"
        elif [[ $line =~ ^Linking\ .*[\ /]([^\ /]+)$ ]]; then
            line="linking ${BASH_REMATCH[1]}"
        elif [[ $line =~ ^Built\ target\ (.*)$ ]]; then
            line="${BASH_REMATCH[1]} built"
        fi
        if [ -t 2 ]; then
            shown="build: $percent% $line"
            printf '\r\033[K%s' "${shown:0:$((width - 1))}" >&2
        elif [[ $line == *" built" ]]; then
            echo "build: $percent% $line" >&2
        fi
    done
    if [ -t 2 ]; then
        printf '\r\033[K' >&2
    fi
}
if ! cmake --build build --target handset -j"$jobs" 2>&1 | show_progress; then
    echo "demo3d: the build failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
fi
[ $first = 1 ] && echo "demo3d: built build/handset" >&2

cd "$caller"
# The handset knows whether a window can be shown here (a display that answers, on a
# driver that shows windows); without one it runs headless, and says so when a display
# was named.
if [ $# -eq 0 ] && ! "$root/build/handset" --probe-window 2>/dev/null; then
    set -- --shots "$(realpath --relative-to="$caller" -m "$root/shots")" --stats
fi
exec "$root/build/handset" "$@"
