#!/usr/bin/env bash
# Timing of `corva-cli extract` and `corva-cli replace` of an image beside their floors, in one
# interleaved run: extract against cp of the image and a sync of the copy (extract writes as many
# bytes and flushes them), replace against a fresh build of the same project (it writes a new
# image). Prints medians, the ratios and peak memory.
#
#   bench/extract-replace-bench.sh [TOTAL_MIB ...]     default: 64 1024
#
# Needs a built corva-cli (CORVA_CLI, default build/cli/corva-cli), hyperfine, /usr/bin/time and
# python3. CORVA_CLI_BEFORE, when set, names another corva-cli timed in the same run (extract-before,
# replace-before), to compare a change with what it replaces.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup extract-bench 5 "64 1024" "hyperfine time python3" hyperfine python3 /usr/bin/time -- "$@"
align=4096

for total_mib in "${sizes[@]}"; do
  echo "== ${total_mib} MiB, 8 rows, alignment ${align} =="
  rm -rf "${work:?}"/*
  rest=$(( total_mib * 1024 * 1024 / 8 ))
  rows=()
  for i in 1 2 3 4 5 6 7 8; do
    n=$((rest - i * 13))  # odd lengths, so that alignment gaps appear
    head -c "$n" /dev/urandom > "$work/row$i.bin"
    rows+=("{\"file\": \"row$i.bin\"}")
  done
  head -c $((rest - 3 * 13)) /dev/urandom > "$work/new3.bin"
  (IFS=,; printf '{"platform": "r200", "align": %s, "rows": [%s]}\n' "$align" "${rows[*]}") > "$work/project.json"
  "$cli" build --project "$work/project.json" -o "$work/image.bin" --manifest-out "$work/image.json" >/dev/null

  q() { printf '%q ' "$@"; }
  extract=("$cli" extract "$work/image.bin" --manifest "$work/image.json" -d "$work/out")
  replace=("$cli" replace "$work/image.bin" --row 3 "$work/new3.bin" --manifest "$work/image.json" -o "$work/new.bin")
  build=("$cli" build --project "$work/project.json" -o "$work/rebuilt.bin")
  before=()
  if [ -n "${CORVA_CLI_BEFORE:-}" ]; then
    old=$(realpath "$CORVA_CLI_BEFORE")
    before=(-n extract-before "rm -rf $(q "$work/out") && $(q "$old" "${extract[@]:1}") > /dev/null"
            -n replace-before "$(q "$old" "${replace[@]:1}") > /dev/null")
  fi
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    -n cp+sync "rm -f $(q "$work/copy.bin") && cp $(q "$work/image.bin" "$work/copy.bin") && sync $(q "$work/copy.bin")" \
    -n extract "rm -rf $(q "$work/out") && $(q "${extract[@]}") > /dev/null" \
    -n build "$(q "${build[@]}") > /dev/null" \
    -n replace "$(q "${replace[@]}") > /dev/null" \
    "${before[@]}" >/dev/null

  peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}'; }
  rm -rf "$work/out"
  peak_extract=$(peak "${extract[@]}")
  peak_replace=$(peak "${replace[@]}")

  python3 - "$work/times.json" "$peak_extract" "$peak_replace" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name, r in results.items():
    print(f"  {name:8s} median {r['median']*1000:9.1f} ms   user {r['user']*1000:7.1f} ms   system {r['system']*1000:7.1f} ms")
med = {k: v["median"] for k, v in results.items()}
for name in ("", "-before"):
    if "extract" + name in med:
        print(f"  extract{name}/(cp+sync) = {med['extract' + name]/med['cp+sync']:.2f}"
              f"   replace{name}/build = {med['replace' + name]/med['build']:.2f}")
print(f"  peak RSS: extract {int(sys.argv[2])/1024:.1f} MiB, replace {int(sys.argv[3])/1024:.1f} MiB")
PY
done
