#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers (in build-fuzz, or
# CORVA_FUZZ_BUILD), then runs each for a bounded time (seconds, default 60) from its seed corpus
# and prints executions and corpus size.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
seconds=${1:-60}
build=${CORVA_FUZZ_BUILD:-build-fuzz}
scripts/install-deps.sh --fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVA_FUZZ=ON -DCORVA_SANITIZE=ON -DCORVA_BUILD_UI=OFF -DCORVA_BUILD_CLI=OFF -DCORVA_BUILD_TESTS=OFF
cmake --build "$build" -j"$corva_jobs"
work=$(mktemp -d)
corva_remove_on_exit "$work"
status=0
for bin in "$build"/fuzz/corva_fuzz_*; do
  name=$(basename "$bin")
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/${name#corva_fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  log="$work/$name.log"
  if "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/" "$corpus" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $name: ok, $runs executions, corpus $(find "$corpus" -mindepth 1 -maxdepth 1 | wc -l) inputs"
  else
    echo "fuzz $name: FAILED"
    tail -n 40 "$log"
    for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$a" ] && { echo "reproducer $(basename "$a"):"; od -A d -t x1 "$a" | head -n 20; }
    done
    status=1
  fi
done
# What the row readers accepted of the HEX and S-record inputs the fuzzer made, held against
# srec_cat, a reader written elsewhere: the same bytes from the same lowest address, gaps 0xFF.
readers="$build/fuzz/corva_fuzz_row_readers"
if [ -x "$readers" ]; then
  kept="$work/row-readers-kept"
  mkdir -p "$kept"
  if ! CORVA_ROW_READERS_OUT="$kept" "$readers" -runs=0 "$work/corva_fuzz_row_readers" >"$work/row-readers-kept.log" 2>&1; then
    echo "fuzz row readers against srec_cat: FAILED"
    tail -n 20 "$work/row-readers-kept.log"
    status=1
  fi
  compared=0 refused=0 differ=0
  for input in "$kept"/*.hex "$kept"/*.srec; do
    [ -e "$input" ] || continue
    stem=${input%.*}
    format=-motorola
    [ "${input##*.}" = hex ] && format=-intel
    if srec_cat "(" "$input" "$format" -fill 0xFF -over "$input" "$format" ")" -offset "-$(cat "$stem.base")" \
        -o "$stem.expected" -binary >/dev/null 2>&1; then
      compared=$((compared + 1))
      if ! cmp -s "$stem.expected" "$stem.bin"; then
        echo "fuzz row readers: $(basename "$input") decodes unlike srec_cat"
        differ=$((differ + 1))
      fi
    else
      refused=$((refused + 1))
    fi
  done
  echo "fuzz row readers against srec_cat: $compared inputs compared, $differ differ, $refused refused by srec_cat"
  [ "$differ" -eq 0 ] || status=1
fi
exit $status
