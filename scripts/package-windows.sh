#!/usr/bin/env bash
# Cross-builds corva.exe and corva-cli.exe against the cached Windows Qt and packs them, with every
# DLL they load, the Windows platform and style plugins, Qt's zh_CN translations, a README and the
# licences, into corva-<version>-windows-x64.zip; the same source gives the same zip bytes. Prints
# the zip's path on the last line.
# Usage: scripts/package-windows.sh [OUT_DIR]   (default dist; CORVA_WINDOWS_UI_BUILD names the
# build folder, default build-windows-ui)
set -euo pipefail
out_dir=$(realpath -m "${1:-dist}")
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --windows >&2
corva_windows_zip window "$out_dir"
