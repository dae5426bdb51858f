#!/usr/bin/env bash
# Draws the Windows window at a given display scale: packs the zip as scripts/package-windows.sh
# does, unpacks it with three rows as scripts/test-windows-ui.sh does, and starts corva.exe under
# wine, in a fresh prefix set to DPI, inside a wine desktop on a virtual X server. Saves the window
# as OUT.png and the question Alt+F4 asks about the unsaved rows as OUT-close.png, and prints the
# window's size in the screen's pixels.
# Usage: scripts/screenshot-windows.sh [DPI [OUT.png]]   (default 96, corva-windows-DPI.png;
# CORVA_WINE_DESKTOP sets the desktop's size, default 1920x1080; CORVA_WINDOWS_UI_BUILD the build
# folder, default build-windows-ui)
set -euo pipefail
dpi=${1:-96}
[[ $dpi =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [DPI [OUT.png]]" >&2; exit 2; }
out=$(realpath -m "${2:-corva-windows-$dpi.png}")
close=${out%.png}-close.png
desktop=${CORVA_WINE_DESKTOP:-1920x1080}
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --windows
build=$(realpath -m "${CORVA_WINDOWS_UI_BUILD:-build-windows-ui}")
export CORVA_WINDOWS_UI_BUILD=$build
zip_path=$(corva_windows_zip window "$build/dist" | tail -1)

# A prefix of its own: the scale stays out of the one the build's tests run in.
unset WINEPREFIX
# shellcheck disable=SC2119 # no prefix named: a fresh one, gone on exit
corva_wine
corva_wine_dpi "$dpi"
corva_windows_trial "$zip_path" "$build/shot-$dpi"
mkdir -p "$(dirname "$out")"

# shellcheck disable=SC2016 # the script's own variables
WINEPATH='' corva_under_xvfb "${desktop}x24" '
  cd "$1"
  corva_windows_start_trial "$2" "$3"
  import -window root "$4"
  echo "window at $6 dpi on $3: $(corva_windows_geometry)"
  corva_windows_close_trial "$5"
' "$corva_trial_folder" "$corva_trial_app" "$desktop" "$out" "$close" "$dpi"
echo "$out" "$close"
