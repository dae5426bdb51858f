#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Corva need; prints nothing
# when they are all there.
#   scripts/install-deps.sh            the Linux build, its tests and the window on a virtual display
#   scripts/install-deps.sh --fuzz     also clang and libFuzzer for the fuzz targets
#   scripts/install-deps.sh --package  also making and checking the Debian package
#   scripts/install-deps.sh --windows  also the Windows cross build, wine to run it, and the tools
#                                      that unpack, inspect and drive the Windows window
# Options combine. CORVA_TEST_EXTRAS=1 and CORVA_PACKAGE_TOOLS=1 still mean --fuzz and --package.
set -euo pipefail
fuzz=${CORVA_TEST_EXTRAS:-0}
package=${CORVA_PACKAGE_TOOLS:-0}
windows=0
for option in "$@"; do
  case $option in
    --fuzz) fuzz=1 ;;
    --package) package=1 ;;
    --windows) windows=1 ;;
    *) echo "usage: $0 [--fuzz] [--package] [--windows]" >&2; exit 2 ;;
  esac
done
# make beside ninja: the CMake package's test builds a firmware project with both generators.
packages=(
  cmake ninja-build make g++ pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-arphic-uming fonts-noto-cjk
  libisal-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine time
  srecord unicode-data bsdutils
  python3-jsonschema
  xvfb xauth
)
# as, ld and objcopy make the ELF rows the row-file tests read; g++ brings them too, but they are named.
packages+=(binutils)
if [ "$fuzz" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi
if [ "$windows" = 1 ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 nasm dpkg-dev googletest zip
    qt6-base-dev-tools qt6-translations-l10n x11-utils xdotool imagemagick unzip icoutils)
fi
# scripts/package-deb.sh (dpkg-buildpackage with debhelper; its build-dependency check asks for
# build-essential) and scripts/test-package.sh (its screenshot is taken with ImageMagick).
if [ "$package" = 1 ]; then
  packages+=(dpkg-dev debhelper build-essential file lintian desktop-file-utils appstream x11-utils
    imagemagick)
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
