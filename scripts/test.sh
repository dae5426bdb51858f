#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer build of the whole suite, the fuzzers for a
# bounded time, the normal build of the whole suite and a short run of the checks' benchmark, the
# Debian packages and their checks, the Windows core and CLI with their tests under wine, then the
# window for Windows: its tests under wine and its zip, unpacked and run. The build folders can be named in CORVA_ASAN_BUILD, CORVA_FUZZ_BUILD,
# CORVA_BUILD, CORVA_DEB_BUILD, CORVA_WINDOWS_BUILD and CORVA_WINDOWS_UI_BUILD, so that runs side by
# side keep apart. The Windows Qt is built once per machine (about 13 minutes at -j2) and cached.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
# Every stage installs what it needs; asking for all of it here makes one apt run of it.
scripts/install-deps.sh --fuzz --package --windows
export QT_QPA_PLATFORM=offscreen
asan_build=${CORVA_ASAN_BUILD:-build-asan}
export CORVA_FUZZ_BUILD=${CORVA_FUZZ_BUILD:-build-fuzz}
release_build=${CORVA_BUILD:-build}

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build =="
corva_linux_configure "$asan_build" -DCORVA_SANITIZE=ON
cmake --build "$asan_build" -j"$corva_jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir "$asan_build" --output-on-failure -j"$corva_jobs"

echo "== Fuzzers =="
scripts/fuzz.sh "${CORVA_FUZZ_SECONDS:-60}"

echo "== Release build, the benchmarks with it so that they cannot rot =="
corva_linux_configure "$release_build" -DCORVA_BUILD_BENCH=ON
cmake --build "$release_build" -j"$corva_jobs"
ctest --test-dir "$release_build" --output-on-failure -j"$corva_jobs"
# The timing scripts once each at a small size, to see that they run; their figures are for a quiet
# machine.
CORVA_CLI="$release_build/cli/corva-cli" BENCH_RUNS=2 bench/check-bench.sh 64
CORVA_CLI="$release_build/cli/corva-cli" BENCH_RUNS=1 bench/records-bench.sh 64
CORVA_CLI="$release_build/cli/corva-cli" BENCH_RUNS=1 bench/extract-replace-bench.sh 64

echo "== Debian packages =="
scripts/test-package.sh

echo "== Windows build and tests under wine =="
CORVA_BUILD=$release_build scripts/test-windows.sh

echo "== The window for Windows: its tests under wine, the zip unpacked and run =="
scripts/test-windows-ui.sh
