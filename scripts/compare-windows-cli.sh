#!/usr/bin/env bash
# Runs the Linux corva-cli and corva-cli.exe (under wine) on the same builds, inspections and checks and
# compares them byte for byte: exit code, standard output, standard error and the image written.
# Paths in the Windows output are mapped back to the Linux form first (Z:\a\b -> /a/b).
#   scripts/compare-windows-cli.sh LINUX_CLI WINDOWS_CLI_EXE
# Prints every case that differs and the count of identical cases; exits 1 if any differs.
# CORVA_KEEP_COMPARISON=1 keeps the folder with both sides' outputs (its path is printed).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LINUX_CLI WINDOWS_CLI_EXE" >&2; exit 2; }
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
"$CORVA_ROOT/scripts/install-deps.sh" --windows
corva_wine "${WINEPREFIX:-}"

work=$(mktemp -d)
if [ -n "${CORVA_KEEP_COMPARISON:-}" ]; then
  echo "comparison kept in $work"
else
  corva_remove_on_exit "$work"
fi
files="$work/固件 files"
mkdir -p "$files" "$work/linux" "$work/windows"

# A file of the given size: its first word (four bytes, in the order they lie in the file), then
# deterministic filler.
seq 1 200000 >"$work/filler"
make_file() { # path size first-word-bytes
  # shellcheck disable=SC2059 # the escapes are the point
  printf "$3" >"$1"
  head -c $(($2 - 4)) "$work/filler" >>"$1"
}
# Row 1 of an R260 build with a fastboot file carries a copy of its first 32 bytes at 4096.
add_burn_image_copy() {
  dd if="$1" of="$1" bs=1 count=32 seek=4096 conv=notrunc status=none
}
make_file "$files/行 1.bin" $((0x1234)) '\xA4\xA3\xA2\xA1'
make_file "$files/行 2.bin" $((0x10)) '\x44\x33\x22\x11'
make_file "$files/update.bin" $((0x100)) 'UPDF'
make_file "$files/行 4.bin" 7 '\x44\x33\x22\x11'
make_file "$files/big.bin" $((0x60000)) '\x44\x33\x22\x11'
make_file "$files/r260 image.bin" $((0x8000)) '\x44\x33\x22\x11'
make_file "$files/burn image.bin" $((0x3000)) '\x44\x33\x22\x11'
add_burn_image_copy "$files/burn image.bin"
make_file "$files/fast boot.bin" $((0x400)) '\x0F\x0F\x0F\x0F'
for n in 300 301 40 41 200 33; do
  make_file "$files/part $n.bin" $((0x$n)) '\x44\x33\x22\x11'
done
# Signed manifests: the test keys made by minisign, the secret ones readable by their owner only.
cp "$CORVA_ROOT/tests/cli/keys/"{signer.key,signer.pub,other.pub,encrypted.key,encrypted.pub,encrypted.password} "$files/"
chmod 600 "$files/signer.key" "$files/encrypted.key"
cat >"$work/项目.json" <<'JSON'
{
  "platform": "r260",
  "mode": "normal",
  "align": 8,
  "sysinfo_addr": "0x20000",
  "sysinfo_gap": "0x2000",
  "fastboot": "固件 files/fast boot.bin",
  "rows": [
    {"file": "固件 files/burn image.bin"},
    {"file": "固件 files/part 300.bin"},
    {"file": "固件 files/part 301.bin", "offset": "0x30000"},
    {"file": "固件 files/part 40.bin"},
    {"file": "固件 files/part 41.bin"}
  ],
  "output": "out/项目.bin"
}
JSON

f="固件 files"
r200=("$f/行 1.bin" "$f/行 2.bin" "$f/update.bin" "$f/行 4.bin")
r260=("$f/r260 image.bin" "$f/part 300.bin" "$f/part 301.bin" "$f/part 40.bin" "$f/part 41.bin")
r260_fastboot=("$f/burn image.bin" "$f/part 300.bin" "$f/part 301.bin" "$f/part 40.bin" "$f/part 41.bin")
# name|image written (or -)|arguments, one per line
cases=()
add() { local name=$1 image=$2; shift 2; cases+=("$name|$image|$(printf '%s\x1f' "$@")"); }
add r200-map out/r200.bin build "${r200[@]}" --offset 4=0x40000 --map -o out/r200.bin
add r200-json out/r200.json.bin build "${r200[@]}" --offset 4=0x40000 --json -o out/r200.json.bin
# A path starting with "/" is a path on both systems (on Windows, on the working folder's drive).
add slash-path out/slash.bin build "$work/$f/行 1.bin" "${r200[@]:1}" --offset 4=0x40000 -o out/slash.bin
add r200-sysinfo out/r200-sysinfo.bin build --sysinfo-addr 0x50000 --sysinfo-gap 0x1000 "$f/行 1.bin" "$f/big.bin" -o out/r200-sysinfo.bin
add r220 out/r220.bin build -p r220 -a 4096 "$f/行 2.bin" "$f/update.bin" "$f/行 4.bin" -o out/r220.bin --map
add r260-normal out/r260-normal.bin build -p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000 "${r260[@]}" -o out/r260-normal.bin --json
add r260-normal-fastboot out/r260-fastboot.bin build -p r260 --sysinfo-addr 0x20000 --sysinfo-gap 0x2000 --fastboot "$f/fast boot.bin" "${r260_fastboot[@]}" -o out/r260-fastboot.bin --map
add r260-mcu-only out/r260-mcu.bin build -p r260 -m mcu-only "$f/part 300.bin" "$f/part 200.bin" -o out/r260-mcu.bin
add r260-mcu-only-fastboot out/r260-mcu-fastboot.bin build -p r260 -m mcu-only --fastboot "$f/fast boot.bin" "$f/burn image.bin" "$f/part 200.bin" -o out/r260-mcu-fastboot.bin --json
add r260-cpu-only out/r260-cpu.bin build -p r260 -m cpu-only -a 16 --sysinfo-addr 0x4000 --sysinfo-gap 0x800 "$f/part 300.bin" "$f/part 200.bin" "$f/part 33.bin" -o out/r260-cpu.bin --map
add project out/项目.bin build --project 项目.json --map
add project-override "out/项目 override.bin" build --project 项目.json -a 16 -o "out/项目 override.bin" --json
# After the build: manifests, verify against a project and a manifest, the factory outputs.
add r200-manifest out/r200.manifest.json build "${r200[@]}" --offset 4=0x40000 -o out/r200-m.bin --manifest out/r200.manifest.json
add r260-fastboot-manifest out/r260-fastboot.manifest.json build -p r260 --sysinfo-addr 0x20000 --sysinfo-gap 0x2000 --fastboot "$f/fast boot.bin" "${r260_fastboot[@]}" -o out/r260-m.bin --manifest out/r260-fastboot.manifest.json
add verify-project - verify out/项目.bin --project 项目.json
add verify-manifest - verify out/r200-m.bin --manifest out/r200.manifest.json --json
add verify-differs - verify out/r200.bin --manifest out/r260-fastboot.manifest.json
# Signatures: Ed25519 and no time stamp, so both sides write the same bytes; each side checks its own.
add sign-manifest out/r200.manifest.json.minisig sign out/r200.manifest.json --key "$f/signer.key"
add sign-encrypted out/r260-fastboot.manifest.json.minisig sign out/r260-fastboot.manifest.json --key "$f/encrypted.key" --password-file "$f/encrypted.password" --comment "release 3.9"
add verify-signed - verify out/r200-m.bin --manifest out/r200.manifest.json --signature out/r200.manifest.json.minisig --public-key "$f/signer.pub"
add verify-signed-encrypted - verify out/r260-m.bin --manifest out/r260-fastboot.manifest.json --public-key "$f/encrypted.pub" --json
add verify-signed-other-key - verify out/r200-m.bin --manifest out/r200.manifest.json --public-key "$f/other.pub"
add sign-help - sign --help
# Extract and replace: rows out and back in, a row replaced, the refusals.
add extract-manifest out/rows/project.json extract out/r200-m.bin --manifest out/r200.manifest.json -d out/rows
add extract-rebuild out/r200-again.bin build --project out/rows/project.json -o out/r200-again.bin
add extract-fastboot "out/r260 rows/project.json" extract out/r260-m.bin --manifest out/r260-fastboot.manifest.json -d "out/r260 rows"
add extract-from-records - extract out/r260-normal.bin -p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000 -d out/records
add extract-other-manifest - extract out/r200.bin --manifest out/r260-fastboot.manifest.json -d out/refused
add replace-update out/r200-replaced.bin replace out/r200-m.bin --row 3 "$f/part 200.bin" --manifest out/r200.manifest.json -o out/r200-replaced.bin --manifest-out out/r200-replaced.json
add replace-fastboot out/r260-replaced.bin replace out/r260-m.bin --row 2 "$f/part 200.bin" --manifest out/r260-fastboot.manifest.json -o out/r260-replaced.bin
add replace-relayout out/r260-relayout.bin replace out/r260-m.bin --row 4 "$f/行 1.bin" --manifest out/r260-fastboot.manifest.json -o out/r260-relayout.bin --relayout
add replace-no-fit - replace out/r260-m.bin --row 4 "$f/行 1.bin" --manifest out/r260-fastboot.manifest.json -o out/refused.bin
add replace-output-is-image - replace out/r200-m.bin --row 2 "$f/行 2.bin" --manifest out/r200.manifest.json -o out/r200-m.bin
# diff by each layout: the same image twice, a project, a manifest, bytes of two lengths, trouble.
add diff-same - diff out/r200.bin out/r200-m.bin --manifest out/r200.manifest.json
add diff-project - diff out/项目.bin "out/项目 override.bin" --project 项目.json
add diff-project-json - diff out/项目.bin "out/项目 override.bin" --project 项目.json --json
add diff-manifest - diff out/r200-m.bin out/r200-sysinfo.bin --manifest out/r200.manifest.json
add diff-bytes-json - diff out/r220.bin out/r260-mcu.bin --json
add diff-missing - diff out/none.bin out/r220.bin
add diff-help - diff --help
add r220-hex out/r220.hex build -p r220 -a 4096 "$f/行 2.bin" "$f/update.bin" "$f/行 4.bin" --pad-to 64K --format hex --base 0x08000000 -o out/r220.hex
add r260-srec out/r260.srec build -p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000 "${r260[@]}" --format srec -o out/r260.srec
# SBOMs: the same bytes from both systems, beside a build and from a manifest afterwards, with a
# row that a record copy lies over (R260 with fastboot) and an image encoded as HEX.
add r260-fastboot-sbom out/r260-fastboot.cdx.json build -p r260 --sysinfo-addr 0x20000 --sysinfo-gap 0x2000 --fastboot "$f/fast boot.bin" "${r260_fastboot[@]}" -o out/r260-sbom.bin --sbom out/r260-fastboot.cdx.json
add r220-hex-spdx out/r220-hex.spdx.json build -p r220 -a 4096 "$f/行 2.bin" "$f/update.bin" "$f/行 4.bin" --format hex --base 0x08000000 -o out/r220-sbom.hex --sbom out/r220-hex.spdx.json --sbom-format spdx
add sbom-manifest out/r200.cdx.json sbom --manifest out/r200.manifest.json -o out/r200.cdx.json
add sbom-manifest-spdx out/r260.spdx.json sbom --manifest out/r260-fastboot.manifest.json --sbom-format spdx --image-name r260-m.bin -o out/r260.spdx.json
add sbom-stdout - sbom --manifest out/r200.manifest.json --sbom-format spdx -o - -q
add sbom-bad-format - sbom --manifest out/r200.manifest.json --sbom-format xml -o out/refused.json
add sbom-help - sbom --help
add r260-too-few-files - build -p r260 "$f/part 300.bin" -o out/refused.bin
add missing-file - build "$f/none.bin" -o out/refused.bin
add overlap-refused - build "${r200[@]}" --offset 2=0x10 -o out/refused.bin
add bad-platform - build -p r999 "$f/行 1.bin" -o out/refused.bin
add bad-offset - build "$f/行 1.bin" --offset 9=0x10 -o out/refused.bin
add output-is-folder - build "$f/行 1.bin" -o out
add build-help - build --help
add inspect-help - inspect --help
add extract-help - extract --help
add replace-help - replace --help
add no-command - 
inspect_of() { # name image platform-arguments...
  local name=$1 image=$2; shift 2
  add "inspect-$name" - inspect "$image" "$@"
  add "inspect-$name-json" - inspect "$image" "$@" --json
}

run_all() { # side cli-command...
  local side=$1; shift
  # Each run starts from the inputs alone: extract writes only names that are not there yet.
  rm -rf "$work/run-$side"
  mkdir -p "$work/run-$side/out"
  cp -r "$work/$f" "$work/项目.json" "$work/run-$side/"
  for c in "${cases[@]}"; do
    IFS='|' read -r name image packed <<<"$c"
    IFS=$'\x1f' read -r -a args <<<"$packed"
    (cd "$work/run-$side" && set +e; "$@" "${args[@]}" >"../$side/$name.out" 2>"../$side/$name.err"; echo $? >"../$side/$name.code")
    if [ "$image" != - ] && [ -f "$work/run-$side/$image" ]; then
      cp "$work/run-$side/$image" "$work/$side/$name.image"
    fi
  done
}

# shellcheck disable=SC1003 # a backslash, not a quote
windows_path_of_work() { printf 'Z:%s' "$(printf '%s' "$work/run-windows" | tr / '\\')"; }

# Paths the Windows program prints: Z:\...\run-windows\x\y (or with doubled backslashes in JSON).
map_windows_paths() {
  local plain json
  plain=$(windows_path_of_work)
  json=${plain//\\/\\\\}
  sed -e "s|$(printf '%s' "$json" | sed 's/[\\.]/\\&/g')|$work/run-linux|g" \
      -e "s|$(printf '%s' "$plain" | sed 's/[\\.]/\\&/g')|$work/run-linux|g" \
      -e ':a' -e "s|\($work/run-linux[^\"\n]*\)\\\\\\\\|\1/|;ta" \
      -e ':b' -e "s|\($work/run-linux[^\"\n]*\)\\\\|\1/|;tb"
}

# Inspections of the Linux images, so that both programs read the very same files.
run_all linux "$linux_cli"
for name in r200-map:"-p r200" r220:"-p r220" r260-normal:"-p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000" \
            r260-mcu-only:"-p r260 -m mcu-only" r260-cpu-only:"-p r260 -m cpu-only --sysinfo-addr 0x4000 --sysinfo-gap 0x800"; do
  case_name=${name%%:*}
  read -r -a platform_args <<<"${name#*:}"
  cp "$work/linux/$case_name.image" "$work/$case_name image.bin"
  inspect_of "$case_name" "../$case_name image.bin" "${platform_args[@]}"
done
# One damaged copy: the inspection fails and names the record.
cp "$work/linux/r260-normal.image" "$work/damaged image.bin"
printf '\x00' | dd of="$work/damaged image.bin" bs=1 seek=$((0x10010)) conv=notrunc status=none
inspect_of damaged "../damaged image.bin" -p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000
add diff-records - diff "../r260-normal image.bin" "../damaged image.bin" -p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000
add diff-records-json - diff "../r260-normal image.bin" "../damaged image.bin" -p r260 --sysinfo-addr 0x10000 --sysinfo-gap 0x1000 --json
run_all linux "$linux_cli"
run_all windows wine "$windows_cli"

identical=0
different=0
for c in "${cases[@]}"; do
  IFS='|' read -r name image _ <<<"$c"
  ok=1
  for part in code out err; do
    if ! map_windows_paths <"$work/windows/$name.$part" | cmp -s - "$work/linux/$name.$part"; then
      ok=0
      echo "differs: $name ($part)"
      diff <(map_windows_paths <"$work/windows/$name.$part") "$work/linux/$name.$part" | head -10 || true
    fi
  done
  # A case that names an image must have written it on both sides.
  if [ "$image" != - ]; then
    cmp -s "$work/linux/$name.image" "$work/windows/$name.image" || { ok=0; echo "differs: $name (image)"; }
  fi
  if [ $ok = 1 ]; then identical=$((identical + 1)); else different=$((different + 1)); fi
done
echo "corva-cli.exe and corva-cli: $identical of ${#cases[@]} cases identical"
[ $different = 0 ]
