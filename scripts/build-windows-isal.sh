#!/usr/bin/env bash
# Builds ISA-L for the Windows build from Debian's own source package, the same version the Linux
# build uses, and prints the folder it is installed in (include/isa-l/, lib/libisal.a). The result
# is cached outside the work tree, keyed by the package version and this script, so a later run
# only prints the folder.
set -euo pipefail
script_hash=$(sha256sum "$0" | cut -c1-12)
version=$(dpkg-query -W -f='${Version}' libisal-dev 2>/dev/null || apt-cache show libisal-dev | sed -n 's/^Version: //p' | head -1)
cache_root=${CORVA_CACHE_DIR:-/var/cache/corva}
prefix="$cache_root/isal-$version-$script_hash"
if [ -f "$prefix/lib/libisal.a" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/isal-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/fetch-debian-source.sh" libisal "$version" "$work"

make -C "$work/src" -f Makefile.unx arch=mingw host_cpu=x86_64 AS=nasm CC=x86_64-w64-mingw32-gcc-posix \
  AR=x86_64-w64-mingw32-ar -j"${CORVA_JOBS:-2}" lib >&2
staging="$work/prefix"
mkdir -p "$staging/lib" "$staging/include"
cp "$work/src/bin/isa-l.a" "$staging/lib/libisal.a"
cp -r "$work/src/include" "$staging/include/isa-l"
cp "$work/src/isa-l.h" "$staging/include/" 2>/dev/null || true
rm -rf "$prefix"
mv "$staging" "$prefix"
echo "$prefix"
