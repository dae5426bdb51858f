#!/usr/bin/env bash
# The Windows stage: cross-builds the core, corva-cli and the tests with mingw-w64, runs every test
# under wine, then compares corva-cli.exe with the Linux corva-cli byte for byte.
#   CORVA_WINDOWS_BUILD  build folder of the cross build (build-windows)
#   CORVA_BUILD          Linux build folder whose corva-cli is compared against (build)
#   CORVA_CACHE_DIR      where ISA-L and GoogleTest built for Windows are kept (/var/cache/corva)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
jobs=${CORVA_JOBS:-2}
windows_build=${CORVA_WINDOWS_BUILD:-build-windows}
linux_build=${CORVA_BUILD:-build}

scripts/install-deps.sh --windows
prefixes=$(scripts/build-windows-deps.sh)
echo "Windows libraries ready after $((SECONDS - started)) s"

# One wine prefix for the whole run, made up front so that its set-up is not charged to a test.
# Without a display wine cannot show the offer to install .NET and HTML support; it is not needed.
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/corva-wine.XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
boot_started=$SECONDS
wineboot -i >/dev/null 2>&1
echo "wine prefix made in $((SECONDS - boot_started)) s"
run_started=$EPOCHREALTIME
wine cmd /c exit 0 >/dev/null 2>&1
awk -v a="$run_started" -v b="$EPOCHREALTIME" 'BEGIN { printf "wine start-up in a ready prefix: %.2f s\n", b - a }'

build_started=$SECONDS
cmake -S . -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCORVA_WINDOWS_PREFIXES="$prefixes" \
  -DCORVA_WINEPREFIX="$WINEPREFIX" -DCORVA_BUILD_UI=OFF
cmake --build "$windows_build" -j"$jobs"
echo "Windows build in $((SECONDS - build_started)) s"

test_started=$SECONDS
ctest --test-dir "$windows_build" --output-on-failure -j"$jobs"
echo "Windows tests under wine in $((SECONDS - test_started)) s"

if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVA_WERROR=ON
fi
cmake --build "$linux_build" -j"$jobs" --target corva-cli
scripts/compare-windows-cli.sh "$linux_build/cli/corva-cli" "$windows_build/cli/corva-cli.exe"
echo "Windows stage in $((SECONDS - started)) s"
