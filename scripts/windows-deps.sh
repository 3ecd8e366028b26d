#!/usr/bin/env bash
# Builds what the Windows x64 build needs from Debian's own source packages, into a cache folder (once;
# later runs reuse it):
#   lib/, include/   zlib, libpng and libjpeg as static libraries (Debian's JUCE expects these from the
#                    system, and the MinGW sysroot has none of them)
#   httplib/         cpp-httplib's single header, for the test stand-in server (Debian's own header
#                    leaves the implementation to its Linux library)
#   curl/curl.exe    one static curl program with Schannel, for the tests under Wine (the app ships no
#                    curl: Windows has its own in its system folder)
# Each part has its own stamp, so adding a part leaves what is already built alone. Prints nothing but
# progress; the cache folder is ${KAVO_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kavo/win-deps}.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${KAVO_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kavo/win-deps}"
libs_stamp="$prefix/.complete-1"
httplib_stamp="$prefix/.complete-httplib-1"
curl_stamp="$prefix/.complete-curl-1"

all_built() { [[ -f "$libs_stamp" && -f "$httplib_stamp" && -f "$curl_stamp" ]]; }
if all_built; then
    echo "Windows dependencies ready in $prefix"
    exit 0
fi

# Every worktree of the machine shares the cache: one builder at a time.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if all_built; then
    echo "Windows dependencies ready in $prefix"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A private apt configuration that knows the source packages of the Debian archives the machine's own apt
# configuration uses (a local mirror included); the machine's apt setup itself is left untouched.
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
# Debian's main archive only: the security archive's sources are not served by every mirror.
apt-get indextargets --format '$(LABEL) $(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
    awk '$1 == "Debian" && $2 == "deb" { print "deb-src " $3 " " $4 " " $5 }' | sort -u >"$work/apt/sources.list"
if [[ ! -s "$work/apt/sources.list" ]]; then
    echo "No Debian archive in this machine's apt configuration (run apt-get update first)" >&2
    exit 1
fi
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "APT::Sandbox::User=root"
)
sources=()
[[ -f "$libs_stamp" ]] || sources+=(zlib libpng1.6 libjpeg-turbo)
[[ -f "$httplib_stamp" ]] || sources+=(cpp-httplib)
[[ -f "$curl_stamp" ]] || sources+=(curl)
apt-get "${apt_options[@]}" -qq update
mkdir -p "$work/src"
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source "${sources[@]}" >/dev/null)
source_folder() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n1; }

toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
jobs="$(nproc)"
common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

if [[ ! -f "$libs_stamp" ]]; then
    mkdir -p "$prefix/include" "$prefix/lib"

    echo "=== zlib"
    zlib_src="$(source_folder zlib)"
    # The source package lacks the Windows resource file the shared library needs: build the static one.
    cmake -S "$zlib_src" -B "$work/build/zlib" "${common[@]}" >/dev/null
    cmake --build "$work/build/zlib" --target zlibstatic -j"$jobs" >/dev/null
    cp "$zlib_src/zlib.h" "$work/build/zlib/zconf.h" "$prefix/include/"
    cp "$work/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"

    echo "=== libpng"
    png_src="$(source_folder libpng1.6)"
    cmake -S "$png_src" -B "$work/build/png" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" >/dev/null
    cmake --build "$work/build/png" -j"$jobs" >/dev/null
    cmake --install "$work/build/png" >/dev/null

    echo "=== libjpeg"
    jpeg_src="$(source_folder libjpeg-turbo)"
    cmake -S "$jpeg_src" -B "$work/build/jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JPEG8=ON >/dev/null
    cmake --build "$work/build/jpeg" -j"$jobs" >/dev/null
    cmake --install "$work/build/jpeg" >/dev/null
    # JUCE's JPEG loader includes the library's internal header, and declares its own `boolean` inside a
    # namespace: jconfig.h must declare the typedef even after windows.h (rpcndr.h) was read.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always declare boolean */|' "$prefix/include/jconfig.h"

    touch "$libs_stamp"
fi

if [[ ! -f "$httplib_stamp" ]]; then
    echo "=== cpp-httplib"
    mkdir -p "$prefix/httplib"
    cp "$(source_folder cpp-httplib)/httplib.h" "$prefix/httplib/httplib.h"
    touch "$httplib_stamp"
fi

if [[ ! -f "$curl_stamp" ]]; then
    echo "=== curl"
    # Schannel (Windows' own TLS and certificate store) and no other library: one self-contained program.
    cmake -S "$(source_folder curl)" -B "$work/build/curl" "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
        -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
        -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
    cmake --build "$work/build/curl" --target curl -j"$jobs" >/dev/null
    mkdir -p "$prefix/curl"
    cp "$work/build/curl/src/curl.exe" "$prefix/curl/curl.exe.part"
    mv "$prefix/curl/curl.exe.part" "$prefix/curl/curl.exe"
    touch "$curl_stamp"
fi

echo "Windows dependencies ready in $prefix"
