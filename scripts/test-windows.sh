#!/usr/bin/env bash
# The Windows stage: cross-builds the core, corva-cli and the tests with mingw-w64, runs every test
# under wine, then compares corva-cli.exe with the Linux corva-cli byte for byte.
#   CORVA_WINDOWS_BUILD  build folder of the cross build (build-windows)
#   CORVA_BUILD          Linux build folder whose corva-cli is compared against (build)
#   CORVA_CACHE_DIR      where ISA-L and GoogleTest built for Windows are kept (/var/cache/corva)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
started=$SECONDS
windows_build=${CORVA_WINDOWS_BUILD:-build-windows}
linux_build=${CORVA_BUILD:-build}

scripts/install-deps.sh --windows
# One wine prefix for the whole run, made up front so that its set-up is not charged to a test.
boot_started=$SECONDS
corva_wine "${WINEPREFIX:-}"
echo "wine prefix made in $((SECONDS - boot_started)) s"
run_started=$EPOCHREALTIME
wine cmd /c exit 0 >/dev/null 2>&1
awk -v a="$run_started" -v b="$EPOCHREALTIME" 'BEGIN { printf "wine start-up in a ready prefix: %.2f s\n", b - a }'

build_started=$SECONDS
corva_windows_configure "$windows_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVA_WINEPREFIX="$WINEPREFIX" \
  -DCORVA_BUILD_UI=OFF
echo "Windows libraries ready and build configured after $((SECONDS - started)) s"
cmake --build "$windows_build" -j"$corva_jobs"
echo "Windows build in $((SECONDS - build_started)) s"

test_started=$SECONDS
ctest --test-dir "$windows_build" --output-on-failure -j"$corva_jobs"
echo "Windows tests under wine in $((SECONDS - test_started)) s"

corva_linux_build "$linux_build" corva-cli
scripts/compare-windows-cli.sh "$linux_build/cli/corva-cli" "$windows_build/cli/corva-cli.exe"
echo "Windows stage in $((SECONDS - started)) s"
