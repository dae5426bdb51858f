#!/usr/bin/env bash
# Builds the Debian package corva_<version>_<arch>.deb from a Release build in its own folder
# (build-deb, or CORVA_DEB_BUILD) with Debian's hardening flags, and prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --package
build=${CORVA_DEB_BUILD:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ld_flags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCORVA_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$ld_flags" >/dev/null
cmake --build "$build" -j"$corva_jobs"
rm -f "$build"/corva_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
realpath "$build"/corva_*.deb
