#!/usr/bin/env bash
# End-to-end timing of a large merge: corva-cli on R200 and R260 against the copy floor (cat of
# the same files) and srec_cat doing the generic job (same files at the same offsets, 0xFF fill,
# one CRC-32 appended). Prints medians, ratios and peak memory.
#
# corva flushes the image to disk before it renames it into place, so that a power cut never
# leaves a half-written image under the target's name; cat does not. The script therefore also
# times the copy floor with the same flush (cat, then sync of the file) and, where eatmydata is
# installed, corva with its flushes turned into no-ops, to show what the flush costs.
#
#   bench/merge-bench.sh [TOTAL_MIB ...]     default: 64 256
#
# Needs a built corva-cli (CORVA_CLI, default build/cli/corva-cli), hyperfine, srecord,
# /usr/bin/time and python3.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup bench 5 "64 256" "hyperfine srecord time python3" hyperfine srec_cat python3 /usr/bin/time -- "$@"
align=4096
sysinfo_addr=$((0x80000))
sysinfo_gap=$((0x1000))

for total_mib in "${sizes[@]}"; do
  echo "== ${total_mib} MiB, 8 rows, alignment ${align} =="
  rm -f "$work"/*.bin
  # Row 1 is small so that it ends before the R260 SYSINFO blocks; the other seven share the rest.
  row1=$((256 * 1024 - 100))
  rest=$(( (total_mib * 1024 * 1024 - row1) / 7 ))
  files=()
  sizes_bytes=()
  for i in 1 2 3 4 5 6 7 8; do
    n=$rest; [ "$i" = 1 ] && n=$row1
    n=$((n - i * 13))  # odd lengths, so that alignment gaps appear
    head -c "$n" /dev/urandom > "$work/row$i.bin"
    files+=("$work/row$i.bin"); sizes_bytes+=("$n")
  done

  # The R200 layout: each row at the aligned end of the one before; srec_cat gets the same offsets.
  srec_args=(); offset=0; end=0
  for i in 0 1 2 3 4 5 6 7; do
    srec_args+=("${files[$i]}" -binary -offset "$offset")
    end=$((offset + sizes_bytes[i]))
    offset=$(( (end + align - 1) / align * align ))
  done
  length=$end

  r200=(build -p r200 -a "$align" "${files[@]}" -o "$work/out-r200.bin")
  r260=(build -p r260 -m normal --sysinfo-addr "$sysinfo_addr" --sysinfo-gap "$sysinfo_gap" -a "$align"
        "${files[@]}" -o "$work/out-r260.bin")
  srec=("(" "${srec_args[@]}" ")" -fill 0xFF 0 "$length" -crc32-l-e "$length" -o "$work/out-srec.bin" -binary)

  "$cli" "${r200[@]}" >/dev/null
  "$cli" "${r260[@]}" >/dev/null
  q() { printf '%q ' "$@"; }
  nosync=()
  if command -v eatmydata >/dev/null; then
    nosync=(-n corva-r200-noflush "eatmydata $(q "$cli" "${r200[@]}") > /dev/null"
            -n corva-r260-noflush "eatmydata $(q "$cli" "${r260[@]}") > /dev/null")
  fi
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    -n cat "$(q cat "${files[@]}") > $(q "$work/out-cat.bin")" \
    -n corva-r200 "$(q "$cli" "${r200[@]}") > /dev/null" \
    -n corva-r260 "$(q "$cli" "${r260[@]}") > /dev/null" \
    -n cat+sync "$(q cat "${files[@]}") > $(q "$work/out-cat.bin") && sync $(q "$work/out-cat.bin")" \
    -n srec_cat "$(q srec_cat "${srec[@]}") 2>/dev/null" \
    "${nosync[@]}" >/dev/null

  peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}'; }
  peak_r200=$(peak "$cli" "${r200[@]}")
  peak_r260=$(peak "$cli" "${r260[@]}")
  peak_srec=$(peak srec_cat "${srec[@]}")

  python3 - "$work/times.json" "$peak_r200" "$peak_r260" "$peak_srec" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
med = {k: v["median"] for k, v in results.items()}
for name in med:
    print(f"  {name:19s} median {med[name]*1000:9.1f} ms")
for name in ("corva-r200", "corva-r260"):
    print(f"  {name}/cat = {med[name]/med['cat']:.2f}   {name}/cat+sync = {med[name]/med['cat+sync']:.2f}"
          f"   srec_cat/{name} = {med['srec_cat']/med[name]:.1f}")
    if name + "-noflush" in med:
        print(f"  {name}-noflush/cat = {med[name + '-noflush']/med['cat']:.2f}")
print(f"  peak RSS: corva-r200 {int(sys.argv[2])/1024:.1f} MiB, corva-r260 {int(sys.argv[3])/1024:.1f} MiB, srec_cat {int(sys.argv[4])/1024:.1f} MiB")
PY
done
