#!/usr/bin/env bash
# Static MinGW-w64 builds of what Debian's JUCE takes from the system (PNG, JPEG,
# FLAC, Ogg Vorbis; zlib comes from libz-mingw-w64-dev) and of GoogleTest, from
# Debian's own sources: bookworm's deb-src through a private apt configuration
# (the system's is never touched) at the versions pinned in windows/deps.list.
#   windows/build-deps.sh BUILD_DIR      -> BUILD_DIR/deps/prefix
# A stamp keyed on the recipe (this script, the pins, the toolchain) skips the
# work when nothing changed; a rebuild gives byte-identical archives.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "$1/deps" && cd "$1/deps" && pwd)
prefix=$work/prefix
toolchain=$root/cmake/MinGW-w64-x86_64.cmake
jobs=${JOBS:-2}

recipe=$(cat "$0" "$root/windows/deps.list" "$toolchain" | sha256sum | cut -d' ' -f1)
if [ -f "$prefix/.recipe" ] && [ "$(cat "$prefix/.recipe")" = "$recipe" ]; then
  exit 0
fi

# The private apt configuration: deb-src of the system's own Debian mirror.
sources=/etc/apt/sources.list.d/debian.sources
mirror=$(awk '/^URIs:/ { print $2; exit }' "$sources" 2>/dev/null || true)
keyring=$(awk '/^Signed-By:/ { print $2; exit }' "$sources" 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
keyring=${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src [signed-by=$keyring] $mirror bookworm main" >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root -qq)

mapfile -t pins < <(grep -v '^#' "$root/windows/deps.list" | awk 'NF == 2 { print $1 "=" $2 }')
src=$work/src
mkdir -p "$src"
need_fetch=0
for pin in "${pins[@]}"; do
  name=${pin%%=*} version=${pin#*=}
  [ -f "$src/${name}_${version#*:}.dsc" ] || need_fetch=1
done
if [ $need_fetch -eq 1 ]; then
  echo "windows deps: fetching ${pins[*]}"
  apt-get "${apt_opts[@]}" update
  (cd "$src" && apt-get "${apt_opts[@]}" source "${pins[@]}" >/dev/null)
fi
srcdir() { # name version -> the unpacked tree
  local upstream=${2#*:}
  echo "$src/$1-${upstream%-*}"
}

rm -rf "$prefix" "$work/build"
mkdir -p "$prefix"
cmake_build() { # name source-dir cmake-args...
  local name=$1 dir=$2
  shift 2
  echo "windows deps: building $name"
  cmake -S "$dir" -B "$work/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCORVANE_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >"$work/build/$name.log" 2>&1 ||
    { cat "$work/build/$name.log"; exit 1; }
  cmake --build "$work/build/$name" -j "$jobs" --target install >>"$work/build/$name.log" 2>&1 ||
    { tail -50 "$work/build/$name.log"; exit 1; }
}
version_of() { grep "^$1 " "$root/windows/deps.list" | awk '{ print $2 }'; }

mkdir -p "$work/build"
cmake_build libogg "$(srcdir libogg "$(version_of libogg)")" -DINSTALL_DOCS=OFF
cmake_build libvorbis "$(srcdir libvorbis "$(version_of libvorbis)")"
# MinGW's libssp would have to ship as a DLL for flac's hardening options.
cmake_build flac "$(srcdir flac "$(version_of flac)")" -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF \
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
  -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
cmake_build libpng "$(srcdir libpng1.6 "$(version_of libpng1.6)")" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
# No SIMD: it needs nasm, and decoding the editor's few images is no hot path.
jpeg=$(srcdir libjpeg-turbo "$(version_of libjpeg-turbo)")
cmake_build libjpeg "$jpeg" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# JUCE's JPEG code includes jpegint.h, which libjpeg does not install; and it reads
# the library inside a namespace of its own, where the boolean typedef must exist
# even when windows.h (rpcndr.h) has defined one at global scope.
cp "$jpeg/jpegint.h" "$prefix/include/"
sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* always: JUCE reads this inside a namespace */|' "$prefix/include/jconfig.h"
grep -q '^#if 1 /\* always' "$prefix/include/jconfig.h"
cmake_build googletest /usr/src/googletest -Dgtest_disable_pthreads=OFF

echo "$recipe" >"$prefix/.recipe"
echo "windows deps: ready in $prefix"
