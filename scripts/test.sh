#!/usr/bin/env bash
# Builds everything and runs every test: the sanitizer build of the whole suite, the fuzzers for a
# bounded time, then the normal build of the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
CORVA_TEST_EXTRAS=1 scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=${CORVA_JOBS:-2}

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVA_WERROR=ON -DCORVA_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Fuzzers =="
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVA_FUZZ=ON -DCORVA_SANITIZE=ON -DCORVA_BUILD_UI=OFF -DCORVA_BUILD_CLI=OFF -DCORVA_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$jobs"
scripts/fuzz.sh "${CORVA_FUZZ_SECONDS:-60}"

echo "== Release build =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVA_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
