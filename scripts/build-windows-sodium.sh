#!/usr/bin/env bash
# Builds libsodium for the Windows build from Debian's own source package, the same version the
# Linux build uses, and prints the folder it is installed in (include/sodium.h, lib/libsodium.a).
# The result is cached outside the work tree, keyed by the package version and this script, so a
# later run only prints the folder.
set -euo pipefail
script_hash=$(sha256sum "$0" | cut -c1-12)
version=$(dpkg-query -W -f='${Version}' libsodium-dev 2>/dev/null || apt-cache show libsodium-dev | sed -n 's/^Version: //p' | head -1)
cache_root=${CORVA_CACHE_DIR:-/var/cache/corva}
prefix="$cache_root/sodium-$version-$script_hash"
if [ -f "$prefix/lib/libsodium.a" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/sodium-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/fetch-debian-source.sh" libsodium "$version" "$work"

staging="$work/prefix"
# A static library only: corva-cli.exe and corva.exe carry it, as they carry ISA-L.
# Debian's source carries no generated configure; its own build runs autoreconf too.
(cd "$work/src" && autoreconf -fi >&2 && ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
  --prefix="$staging" --disable-shared --enable-static --disable-dependency-tracking >&2 &&
  make -j"${CORVA_JOBS:-2}" >&2 && make install >&2)
rm -rf "$prefix"
mv "$staging" "$prefix"
echo "$prefix"
