#!/usr/bin/env bash
# Builds corva-cli.exe for 64-bit Windows (release, static: it needs only the system's DLLs) and
# packs it into dist/corva-cli-<version>-windows-x86_64.zip; the same source gives the same zip
# bytes. Prints the zip's path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --windows >&2
corva_windows_zip cli dist
