#!/usr/bin/env bash
# Installs the Debian packages that demo3d needs, when any is missing, in groups:
#   play  what building and playing the handset needs (scripts/run.sh), ffmpeg for --record
#   web   the web page's compiler and the Python that serves it (scripts/run.sh --web)
#   test  the rest of what scripts/test.sh needs: clang, the test libraries, Xvfb and the
#         screen tools, the skins' generator, Chromium, the cross compilers, qemu, valgrind
# `scripts/setup.sh play web` installs those groups; without a group, all of them.
# One line per step on the terminal, the package manager's own output in a log file,
# whose tail is shown only when a step fails. Packages already installed are left as they
# are; when a new package needs a newer version of an installed one, the step says which.
# As root it uses apt-get directly, otherwise sudo when available.
set -euo pipefail
cd "$(dirname "$0")/.."

# group | step name | packages
steps=(
    "play|compilers and build tools|build-essential cmake"
    "play|Mesa's EGL and OpenGL ES 1|libegl-dev libgles-dev libegl1 libgles1 libegl-mesa0 libgl1-mesa-dri"
    "play|the handset's libraries|libpng-dev libcli11-dev libsdl2-dev libx11-dev nlohmann-json3-dev"
    "play|the window's text and the contact sheet's labels|libsdl2-ttf-dev libfreetype-dev fonts-dejavu-core"
    "play|the recorder of --record|ffmpeg"
    "web|the web page's compiler and its server|emscripten node-acorn python3"
    "test|the test compilers|clang lld binutils python3"
    "test|test and benchmark libraries|googletest libgtest-dev libgmock-dev libbenchmark-dev libfixmath-dev"
    "test|window and screen-grab tools, and the window manager the window tests run under|xvfb xdotool imagemagick openbox x11-utils"
    "test|the skins' generator|python3-cairo"
    "test|the browser the web tests run in|chromium"
    "test|32-bit ARM and i686 cross compilers, qemu-user, callgrind|g++-arm-linux-gnueabi g++-arm-linux-gnueabihf g++-i686-linux-gnu qemu-user valgrind"
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(play web test)
for group in "${groups[@]}"; do
    case $group in
    play | web | test) ;;
    *)
        echo "setup: no group $group (the groups are play, web and test)" >&2
        exit 2
        ;;
    esac
done
wanted() {
    local group
    for group in "${groups[@]}"; do
        [ "$group" = "$1" ] && return 0
    done
    return 1
}

log=${DEMO3D_SETUP_LOG:-build/setup.log}
mkdir -p "$(dirname "$log")"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    as_root=(none)
fi

# Runs a package-manager command with its output in the log; on failure shows the
# log's tail and stops.
logged() {
    local what=$1
    shift
    echo "== $what" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        echo "setup: $what failed; the end of $log:" >&2
        tail -n 25 "$log" >&2
        exit 1
    fi
}

updated=0
for step in "${steps[@]}"; do
    wanted "${step%%|*}" || continue
    step=${step#*|}
    name=${step%%|*}
    missing=()
    for package in ${step#*|}; do
        installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && continue

    if [ "${as_root[0]:-}" = none ]; then
        echo "setup: missing ${missing[*]} ($name), and no way to install them." >&2
        echo "Install them with apt-get as root, then run this again." >&2
        exit 1
    fi
    if [ $updated -eq 0 ]; then
        : >"$log"
        echo "setup: reading Debian's package lists (log: $log)"
        logged "apt-get update" "${as_root[@]}" apt-get update
        updated=1
    fi
    echo "setup: installing $name: ${missing[*]}"
    # Installed packages that the new ones need in a newer version: apt-get upgrades
    # them whatever --no-upgrade says (that flag covers the packages named here only).
    upgrades=$(LC_ALL=C "${as_root[@]}" apt-get install -s --no-upgrade "${missing[@]}" 2>>"$log" |
        sed -n 's/^Inst \([^ ]*\) \[.*/\1/p' | tr '\n' ' ')
    [ -n "$upgrades" ] && echo "setup:   this upgrades ${upgrades% } (needed by the new packages)"
    logged "install ${missing[*]}" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-upgrade "${missing[@]}"
done
exit 0
