# What the timing scripts share; they source it after `set -euo pipefail`.
# shellcheck shell=bash

# bench_setup NAME DEFAULT_RUNS "DEFAULT SIZES" "APT PACKAGES" TOOL... -- SIZE-ARGUMENTS...
# Sets cli (corva-cli's absolute path, from CORVA_CLI), runs (BENCH_RUNS or the default), sizes
# (the arguments, or the defaults) and work (BENCH_DIR, or a new folder removed on exit), after
# checking that the tools are there. The current folder becomes the work tree's root.
bench_setup() {
  local name=$1 default_runs=$2 default_sizes=$3 packages=$4
  shift 4
  local tool
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    tool=$1
    shift
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install $packages)"; exit 2; }
  done
  [ $# -gt 0 ] && shift
  cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 2
  cli=${CORVA_CLI:-build/cli/corva-cli}
  [ -x "$cli" ] || { echo "build corva-cli first: cmake --build build --target corva-cli"; exit 2; }
  cli=$(realpath "$cli")
  # shellcheck disable=SC2034 # read by the script that sources this
  runs=${BENCH_RUNS:-$default_runs}
  sizes=("$@")
  # shellcheck disable=SC2206 # the defaults are a list of numbers
  [ ${#sizes[@]} -eq 0 ] && sizes=($default_sizes)
  work=${BENCH_DIR:-$(mktemp -d "/var/tmp/corva-$name.XXXXXX")}
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$work'" EXIT
}
