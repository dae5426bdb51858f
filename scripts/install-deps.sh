#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Corva need.
#   scripts/install-deps.sh            the Linux build
#   scripts/install-deps.sh --windows  also the Windows cross build and wine to run it
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-noto-cjk
  libisal-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
)
if [ "${CORVA_TEST_EXTRAS:-0}" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi
if [ "${1:-}" = --windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 nasm dpkg-dev googletest zip
    qt6-base-dev-tools qt6-translations-l10n x11-utils xdotool imagemagick unzip icoutils)
fi
# Making and checking the Debian package (scripts/package-deb.sh, scripts/test-package.sh).
if [ "${CORVA_PACKAGE_TOOLS:-0}" = 1 ]; then
  packages+=(dpkg-dev file lintian desktop-file-utils appstream x11-utils)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
