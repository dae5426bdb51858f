#!/usr/bin/env bash
# Prepares what the Windows build links with and prints the prefixes, separated by ';', for
# CORVA_WINDOWS_PREFIXES: ISA-L, libsodium and GoogleTest built for Windows (cached outside the work
# tree, like scripts/build-windows-isal.sh), and the header-only CLI11 and nlohmann-json copied from the
# Linux packages into a prefix of their own, so that the system's include folder stays off the path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${CORVA_CACHE_DIR:-/var/cache/corva}
script_hash=$(cat "$0" "$here/../cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-12)
mkdir -p "$cache_root"

isal=$("$here/build-windows-isal.sh")
sodium=$("$here/build-windows-sodium.sh")

gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest="$cache_root/gtest-$gtest_version-$script_hash"
if [ ! -f "$gtest/include/gtest/gtest.h" ]; then
  work=$(mktemp -d "$cache_root/gtest-build.XXXXXX")
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$work/prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >&2
  cmake --build "$work" -j"${CORVA_JOBS:-2}" >&2
  cmake --install "$work" >&2
  rm -rf "$gtest"
  mv "$work/prefix" "$gtest"
  rm -rf "$work"
fi

headers="$cache_root/windows-headers-$script_hash"
if [ ! -d "$headers/share/cmake/nlohmann_json" ]; then
  rm -rf "$headers.new"
  mkdir -p "$headers.new/include" "$headers.new/share/cmake"
  cp -r /usr/include/CLI /usr/include/nlohmann "$headers.new/include/"
  cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$headers.new/share/cmake/"
  rm -rf "$headers"
  mv "$headers.new" "$headers"
fi

echo "$isal;$sodium;$gtest;$headers"
