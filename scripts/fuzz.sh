#!/usr/bin/env bash
# Runs every fuzz target for a bounded time (seconds, default 60) from its seed corpus and
# prints executions and corpus size. Needs a build made with clang and -DCORVA_FUZZ=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${CORVA_FUZZ_BUILD:-build-fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
    echo "fuzz $name: ok, $runs executions, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz $name: FAILED"
    tail -n 40 "$log"
    for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$a" ] && { echo "reproducer $(basename "$a"):"; od -A d -t x1 "$a" | head -n 20; }
    done
    status=1
  fi
done
exit $status
