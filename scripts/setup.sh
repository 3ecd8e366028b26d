#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need (once; later runs skip).
set -euo pipefail

packages=(
    build-essential cmake pkg-config git ninja-build ccache mold
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev
    libasound2-dev libx11-dev libxdamage-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-dejavu-core curl clang-format
    # The fuzz targets: clang and its runtime libraries (libFuzzer and the sanitizers).
    clang libclang-rt-14-dev
    libcpp-httplib-dev libssl-dev openssl
    # The Windows build: MinGW-w64, Debian's source packages of its image libraries, and Wine with the X
    # libraries its display driver loads.
    g++-mingw-w64-x86-64-posix dpkg-dev debian-archive-keyring xz-utils python3
    wine64 libxrender1 libxi6 libxcomposite1 libxfixes3 libxxf86vm1 libxcursor1 libxrandr2 libxinerama1
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
