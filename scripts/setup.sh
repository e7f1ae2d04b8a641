#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing demo3d need, when any
# is missing. As root it uses apt-get directly, otherwise sudo when available.
set -euo pipefail

packages=(
    build-essential cmake clang lld binutils python3
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libegl-dev libgles-dev libegl1 libgles1 libegl-mesa0 libgl1-mesa-dri
    libpng-dev libcli11-dev libsdl2-dev libfixmath-dev nlohmann-json3-dev python3-cairo
    xvfb xdotool ffmpeg imagemagick
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
    echo "Missing packages and no way to install them: ${missing[*]}" >&2
    echo "Install them with apt-get as root, then run this again." >&2
    exit 1
fi
