#!/usr/bin/env bash
# Timing of the commands that read a built image back, beside their floors: `verify --manifest`
# (row files at hand, and the manifest alone) against cmp of two copies of the image and against
# sha256sum of it, and `diff` of the image and a copy with half its bytes changed (by the
# manifest's layout, and with no layout) against cmp. Every command runs once a round, the rounds
# one after the other, so that a machine busy with other work slows them all alike; each ratio is
# the median over the rounds of the two times of one round. Also prints the peak memory of each.
#
#   bench/check-bench.sh [TOTAL_MIB ...]     default: 64 1024
#
# Needs a built corva-cli (CORVA_CLI, default build/cli/corva-cli), cmp, sha256sum and python3; the
# peak memory is printed where /usr/bin/time is installed (apt-get install time). BENCH_RUNS sets the rounds (default 7). With CORVA_CLI_BEFORE naming another
# corva-cli, its commands run in the same rounds too, for a before and after.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup check-bench 7 "64 1024" "diffutils coreutils python3" cmp sha256sum python3 -- "$@"
before=${CORVA_CLI_BEFORE:-}
[ -z "$before" ] || before=$(realpath "$before")
align=4096

for total_mib in "${sizes[@]}"; do
  echo "== ${total_mib} MiB, 8 rows, alignment ${align} =="
  rm -rf "${work:?}"/*
  mkdir "$work/alone"
  rest=$(( total_mib * 1024 * 1024 / 8 ))
  rows=()
  for i in 1 2 3 4 5 6 7 8; do
    head -c $((rest - i * 13)) /dev/urandom > "$work/row$i.bin"  # odd lengths: alignment gaps
    rows+=("row$i.bin")
  done
  # The manifest names the rows as given, beside it: the copy in alone/ has none at hand.
  (cd "$work" && "$cli" build -p r200 -a "$align" "${rows[@]}" -o image.bin --manifest image.json >/dev/null)
  cp "$work/image.bin" "$work/copy.bin"
  cp "$work/image.json" "$work/alone/image.json"
  python3 - "$work/image.bin" "$work/half.bin" <<'PY'
import os, sys
# Every byte has its top bit flipped or not at random: half of them differ, scattered.
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as out:
    while chunk := src.read(1 << 20):
        mask = int.from_bytes(os.urandom(len(chunk)), "little") & int.from_bytes(b"\x80" * len(chunk), "little")
        out.write((int.from_bytes(chunk, "little") ^ mask).to_bytes(len(chunk), "little"))
PY

  python3 - "$runs" "$work" "$cli" "$before" <<'PY'
import os, statistics, subprocess, sys, time
runs, work, cli, before = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
image, copy, half = f"{work}/image.bin", f"{work}/copy.bin", f"{work}/half.bin"
floors = {
    "cmp": ["cmp", image, copy],
    "sha256sum": ["sha256sum", image],
}
def corva(binary):
    return {
        "verify --manifest": [binary, "verify", image, "--manifest", f"{work}/image.json"],
        "verify --manifest, no rows": [binary, "verify", image, "--manifest", f"{work}/alone/image.json"],
        "diff, half differ": [binary, "diff", image, half, "--manifest", f"{work}/image.json"],
        "diff, half differ, no layout": [binary, "diff", image, half, "-q"],
    }
commands = dict(floors)
commands.update(corva(cli))
if before:
    commands.update({"before: " + name: argv for name, argv in corva(before).items()})
# diff's exit code says the images differ; every other command must succeed.
expected = {name: (1 if "diff" in name else 0) for name in commands}
times = {name: [] for name in commands}
for round_ in range(runs + 1):  # the first round only fills the page cache
    for name, argv in commands.items():
        start = time.perf_counter()
        code = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
        if code != expected[name]:
            sys.exit(f"{name}: exit code {code}, not {expected[name]}")
        if round_ > 0:
            times[name].append(elapsed)
def ratio(name, floor):
    return statistics.median(t / f for t, f in zip(times[name], times[floor]))
for name, values in times.items():
    print(f"  {name:38s} median {statistics.median(values) * 1000:9.1f} ms")
for name in commands:
    if name in floors:
        continue
    floor = "cmp"
    line = f"  {name + '/' + floor:44s} {ratio(name, floor):5.2f}"
    if name.startswith("verify") or name.startswith("before: verify"):
        line += f"   /sha256sum {ratio(name, 'sha256sum'):5.2f}"
    if not name.startswith("before: ") and "before: " + name in times:
        line += f"   new/before {ratio(name, 'before: ' + name):5.2f}"
    print(line)
# /usr/bin/time measures from a small process: Python's own memory would count in a child it forks.
peaks = []
for name, argv in commands.items():
    if name.startswith("before: ") or not os.path.exists("/usr/bin/time"):
        continue
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    peaks.append(f"{name} {int(out.stderr.strip().splitlines()[-1]) / 1024:.1f} MiB")
if peaks:
    print("  peak RSS: " + ", ".join(peaks))
PY
done
