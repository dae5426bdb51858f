#!/usr/bin/env bash
# Builds ISA-L for the Windows build from Debian's own source package, the same version the Linux
# build uses, and prints the folder it is installed in (include/isa-l/, lib/libisal.a). The result
# is cached outside the work tree, keyed by the package version and this script, so a later run
# only prints the folder.
#
# The source comes through a private apt state with deb-src entries made from the machine's own
# sources, so the machine's apt set-up is left as it is.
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

state="$work/apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources.list.d"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] && sed 's/^Types: .*/Types: deb-src/' "$f" >"$state/sources.list.d/$(basename "$f")"
done
[ -f /etc/apt/sources.list ] && sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$state/sources.list"
apt_private=(-o "Dir::State=$state" -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o APT::Sandbox::User=root -o Debug::NoLocking=1)
apt-get "${apt_private[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_private[@]}" -qq source --download-only "libisal=$version" >&2)
dpkg-source -x "$work"/libisal_*.dsc "$work/src" >&2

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
