#!/usr/bin/env bash
# Builds Corva and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh
corva_linux_build build corva
exec build/ui/corva "$@"
