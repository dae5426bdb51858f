#!/usr/bin/env bash
# Builds corva-cli.exe for 64-bit Windows (release, static: it needs only the system's DLLs) and
# packs it into dist/corva-cli-<version>-windows-x86_64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
build=${CORVA_WINDOWS_RELEASE_BUILD:-build-windows-release}
version=$(sed -n 's/^project(corva VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
prefixes=$(scripts/build-windows-deps.sh)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCORVA_WINDOWS_PREFIXES="$prefixes" \
  -DCORVA_BUILD_UI=OFF -DCORVA_BUILD_TESTS=OFF
cmake --build "$build" -j"${CORVA_JOBS:-2}" --target corva-cli

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
x86_64-w64-mingw32-strip -o "$staging/corva-cli.exe" "$build/cli/corva-cli.exe"
mkdir -p dist
zip_path="$PWD/dist/corva-cli-$version-windows-x86_64.zip"
rm -f "$zip_path"
(cd "$staging" && zip -q -X "$zip_path" corva-cli.exe)
echo "$zip_path"
