#!/usr/bin/env bash
# Builds Corva and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh
# The window, and what `cmake --install build` puts beside it: corva-cli and the compressed pages.
corva_linux_build build corva corva-cli corva_install_data
# Without a display Qt would abort with a page about platform plugins; say instead how to run it.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]] &&
  [[ " $* " != *" --version "* && " $* " != *" --help "* ]]; then
  echo "corva: no display; run it on a virtual one (xvfb-run -a ./scripts/run.sh) or offscreen (QT_QPA_PLATFORM=offscreen ./scripts/run.sh)" >&2
  exit 1
fi
exec build/ui/corva "$@"
