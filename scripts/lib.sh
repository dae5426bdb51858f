# What the scripts in this folder share; they source it after `set -euo pipefail`. Each concern
# has its file in scripts/lib/, all sourced here.
#   CORVA_JOBS       parallel build jobs (default: the processors nproc reports)
#   CORVA_CACHE_DIR  builds for Windows kept across work trees (default /var/cache/corva)
# build-qt-windows.sh, build-windows-isal.sh and build-windows-deps.sh read these two themselves and
# do not source this file: their own text is the key of what they cache, and a key that changed
# with this file would rebuild the Windows Qt (half an hour) for an unrelated edit here.
# shellcheck shell=bash

CORVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CORVA_LIB=$CORVA_ROOT/scripts/lib.sh
corva_jobs=${CORVA_JOBS:-$(nproc)}
export CORVA_CACHE_DIR=${CORVA_CACHE_DIR:-/var/cache/corva}

# shellcheck source=scripts/lib/exit.sh
source "$CORVA_ROOT/scripts/lib/exit.sh"
# shellcheck source=scripts/lib/build.sh
source "$CORVA_ROOT/scripts/lib/build.sh"
# shellcheck source=scripts/lib/wine.sh
source "$CORVA_ROOT/scripts/lib/wine.sh"
# shellcheck source=scripts/lib/display.sh
source "$CORVA_ROOT/scripts/lib/display.sh"
# shellcheck source=scripts/lib/trial.sh
source "$CORVA_ROOT/scripts/lib/trial.sh"
# shellcheck source=scripts/lib/zip.sh
source "$CORVA_ROOT/scripts/lib/zip.sh"
