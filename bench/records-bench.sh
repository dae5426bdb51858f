#!/usr/bin/env bash
# Timing of `corva-cli build --format hex` and `--format srec` beside srec_cat making the same
# file from the same rows, and beside cat of a file the size of the output (the floor: writing that
# many bytes), with and without a sync of it: corva flushes its file before it renames it into
# place. Prints medians, the image's bytes a second (of the wall clock and of corva's user CPU
# time, the encoding's own cost) and the ratios.
#
#   bench/records-bench.sh [TOTAL_MIB ...]     default: 64 1024
#
# Needs a built corva-cli (CORVA_CLI, default build/cli/corva-cli), hyperfine, srecord and python3.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup records-bench 5 "64 1024" "hyperfine srecord python3" hyperfine srec_cat python3 -- "$@"
align=4096
base=0x08000000

for total_mib in "${sizes[@]}"; do
  echo "== ${total_mib} MiB, 4 rows, alignment ${align}, base ${base} =="
  rm -f "$work"/*
  rest=$(( total_mib * 1024 * 1024 / 4 ))
  files=(); srec_args=(); offset=0
  for i in 1 2 3 4; do
    n=$((rest - i * 13))  # odd lengths, so that alignment gaps appear
    head -c "$n" /dev/urandom > "$work/row$i.bin"
    files+=("$work/row$i.bin")
    srec_args+=("$work/row$i.bin" -binary -offset "$((base + offset))")
    offset=$(( (offset + n + align - 1) / align * align ))
  done

  q() { printf '%q ' "$@"; }
  hex=(build -p r200 -a "$align" --format hex --base "$base" "${files[@]}" -o "$work/out.hex")
  srec=(build -p r200 -a "$align" --format srec --base "$base" "${files[@]}" -o "$work/out.srec")
  "$cli" "${hex[@]}" >/dev/null
  "$cli" "${srec[@]}" >/dev/null
  cp "$work/out.hex" "$work/floor.hex"
  image_bytes=$(( $(srec_cat "$work/out.hex" -intel -offset "-$base" -o - -binary | wc -c) ))
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    -n corva-hex "$(q "$cli" "${hex[@]}") > /dev/null" \
    -n corva-srec "$(q "$cli" "${srec[@]}") > /dev/null" \
    -n cat-of-hex-size "$(q cat "$work/floor.hex") > $(q "$work/cat.hex")" \
    -n cat+sync-of-hex-size "$(q cat "$work/floor.hex") > $(q "$work/cat.hex") && sync $(q "$work/cat.hex")" \
    -n srec_cat-hex "$(q srec_cat "(" "${srec_args[@]}" ")" -fill 0xFF "$base" "$((base + image_bytes))" -o "$work/srec_cat.hex" -intel -obs=32) 2>/dev/null" \
    >/dev/null

  python3 - "$work/times.json" "$image_bytes" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
med = {k: v["median"] for k, v in results.items()}
image = int(sys.argv[2])
for name, t in med.items():
    print(f"  {name:21s} median {t*1000:9.1f} ms   {image/t/1e9:5.2f} GB/s of image"
          f"   user {results[name]['user']*1000:7.1f} ms   system {results[name]['system']*1000:7.1f} ms")
for name in ("corva-hex", "corva-srec"):
    print(f"  {name}: {image/results[name]['user']/1e9:.2f} GB/s of image per user CPU second"
          f"   /cat = {med[name]/med['cat-of-hex-size']:.2f}   /cat+sync = {med[name]/med['cat+sync-of-hex-size']:.2f}"
          f"   srec_cat-hex/{name} = {med['srec_cat-hex']/med[name]:.1f}")
PY
done
