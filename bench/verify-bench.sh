#!/usr/bin/env bash
# Timing of `corva-cli verify` of a large image against its project, beside cmp of two copies of
# the same image: verify renders the expected image and reads the given one, so cmp (reading two
# files and comparing them) is the floor it should meet. Prints medians, the ratio and verify's peak
# memory, which stays the same whatever the image's size.
#
#   bench/verify-bench.sh [TOTAL_MIB ...]     default: 1024
#
# Needs a built corva-cli (CORVA_CLI, default build/cli/corva-cli), hyperfine, cmp, /usr/bin/time
# and python3.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup verify-bench 5 "1024" "hyperfine diffutils time python3" hyperfine cmp python3 /usr/bin/time -- "$@"
align=4096

for total_mib in "${sizes[@]}"; do
  echo "== ${total_mib} MiB, 8 rows, alignment ${align} =="
  rm -f "$work"/*.bin "$work"/*.json
  rest=$(( total_mib * 1024 * 1024 / 8 ))
  rows=()
  for i in 1 2 3 4 5 6 7 8; do
    n=$((rest - i * 13))  # odd lengths, so that alignment gaps appear
    head -c "$n" /dev/urandom > "$work/row$i.bin"
    rows+=("{\"file\": \"row$i.bin\"}")
  done
  (IFS=,; printf '{"platform": "r200", "align": %s, "rows": [%s]}\n' "$align" "${rows[*]}") > "$work/project.json"
  "$cli" build --project "$work/project.json" -o "$work/image.bin" >/dev/null
  cp "$work/image.bin" "$work/copy.bin"
  "$cli" verify "$work/image.bin" --project "$work/project.json" >/dev/null

  q() { printf '%q ' "$@"; }
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    -n cmp "$(q cmp "$work/image.bin" "$work/copy.bin")" \
    -n verify "$(q "$cli" verify "$work/image.bin" --project "$work/project.json") > /dev/null" \
    -n verify-json "$(q "$cli" verify "$work/image.bin" --project "$work/project.json" --json) > /dev/null" \
    >/dev/null

  peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}'; }
  peak_verify=$(peak "$cli" verify "$work/image.bin" --project "$work/project.json")
  peak_cmp=$(peak cmp "$work/image.bin" "$work/copy.bin")

  python3 - "$work/times.json" "$peak_verify" "$peak_cmp" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name, r in results.items():
    print(f"  {name:12s} median {r['median']*1000:9.1f} ms   user {r['user']*1000:7.1f} ms   system {r['system']*1000:7.1f} ms")
med = {k: v["median"] for k, v in results.items()}
print(f"  verify/cmp = {med['verify']/med['cmp']:.2f}   verify-json/cmp = {med['verify-json']/med['cmp']:.2f}")
print(f"  peak RSS: verify {int(sys.argv[2])/1024:.1f} MiB, cmp {int(sys.argv[3])/1024:.1f} MiB")
PY
done
