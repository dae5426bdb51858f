#!/usr/bin/env bash
# Draws the window with an R260 layout and a fastboot file loaded, and its layout map, into a PNG, on a virtual X display; builds first if needed.
# Usage: scripts/screenshot.sh [OUTPUT.png]   (default screenshot.png; CORVA_BUILD_DIR picks the build)
set -euo pipefail
out=$(realpath -m "${1:-screenshot.png}")
cd "$(dirname "$0")/.."
build_dir=${CORVA_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j2 --target corva_ui_screenshot
xvfb-run -a "$build_dir/tests/ui/corva_ui_screenshot" "$out"
echo "$out"
