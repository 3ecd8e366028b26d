#!/usr/bin/env bash
# Builds zlib, libpng and libjpeg for Windows x64 as static libraries, from Debian's own source packages,
# into a cache folder (once; later runs reuse it). Debian's JUCE expects these from the system, and the
# MinGW sysroot has none of them. Prints nothing but progress; the cache folder is
# ${KAVO_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kavo/win-deps}.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${KAVO_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kavo/win-deps}"
stamp="$prefix/.complete-1"
if [[ -f "$stamp" ]]; then
    echo "Windows dependencies ready in $prefix"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A private apt configuration that knows Debian's source packages; the machine's own apt setup is left
# untouched.
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
cat > "$work/apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
SOURCES
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "APT::Sandbox::User=root"
)
apt-get "${apt_options[@]}" -qq update
mkdir -p "$work/src"
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source zlib libpng1.6 libjpeg-turbo >/dev/null)

toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"
common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
mkdir -p "$prefix/include" "$prefix/lib"

echo "=== zlib"
zlib_src="$(find "$work/src" -maxdepth 1 -type d -name 'zlib-*' | head -n1)"
# The source package lacks the Windows resource file the shared library needs: build the static one.
cmake -S "$zlib_src" -B "$work/build/zlib" "${common[@]}" >/dev/null
cmake --build "$work/build/zlib" --target zlibstatic -j"$jobs" >/dev/null
cp "$zlib_src/zlib.h" "$work/build/zlib/zconf.h" "$prefix/include/"
cp "$work/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"

echo "=== libpng"
png_src="$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
cmake -S "$png_src" -B "$work/build/png" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" >/dev/null
cmake --build "$work/build/png" -j"$jobs" >/dev/null
cmake --install "$work/build/png" >/dev/null

echo "=== libjpeg"
jpeg_src="$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)"
cmake -S "$jpeg_src" -B "$work/build/jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=ON >/dev/null
cmake --build "$work/build/jpeg" -j"$jobs" >/dev/null
cmake --install "$work/build/jpeg" >/dev/null
# JUCE's JPEG loader includes the library's internal header, and declares its own `boolean` inside a
# namespace: jconfig.h must declare the typedef even after windows.h (rpcndr.h) was read.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always declare boolean */|' "$prefix/include/jconfig.h"

touch "$stamp"
echo "Windows dependencies ready in $prefix"
