#!/usr/bin/env bash
# Draws the window with an R260 layout and a fastboot file loaded, and its layout map, into a PNG, on a virtual X display; builds first if needed.
# Given CHECK.png as well, the image is built first and the image check dialog drawn there too;
# given COMPARE.png, the comparison of the image with a changed copy of it is drawn there.
# Usage: scripts/screenshot.sh [OUTPUT.png [CHECK.png [COMPARE.png]]]   (default screenshot.png; CORVA_BUILD_DIR picks the build)
# CORVA_SCREEN sets the virtual screen (default 1920x1080x24); QT_SCALE_FACTOR=1.5 draws it as at 144 dpi.
set -euo pipefail
out=$(realpath -m "${1:-screenshot.png}")
check=()
for png in "${@:2}"; do
  check+=("$(realpath -m "$png")")
done
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh
build_dir=${CORVA_BUILD_DIR:-build}
corva_linux_build "$build_dir" corva_ui_screenshot
xvfb-run -a -s "-screen 0 ${CORVA_SCREEN:-1920x1080x24}" "$build_dir/tests/ui/corva_ui_screenshot" "$out" "${check[@]}"
echo "$out" "${check[@]}"
