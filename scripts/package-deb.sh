#!/usr/bin/env bash
# Builds the Debian source package and its two binary packages, corva-cli_<version>_<arch>.deb and
# corva_<version>_<arch>.deb, with dpkg-buildpackage from debian/, and prints the paths of the two
# .deb files, corva-cli's first. dpkg-buildpackage writes beside the tree it builds, so it builds a
# copy of this work tree (the files git tracks or would track, as they are now, uncommitted changes
# included) inside the output folder, build-deb or CORVA_DEB_BUILD, which then holds everything it
# made: the packages and their -dbgsym debug symbols, the .dsc and source tarball, .buildinfo and
# .changes, and the log.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --package
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  corva_log "not a git work tree; in an unpacked source package, run dpkg-buildpackage -us -uc -b"
  exit 1
fi
out=$(realpath -m "${CORVA_DEB_BUILD:-build-deb}")
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
# dpkg-source wants the folder named <source>-<version>; the folder above it collects the output.
stage="$out/stage"
tree="$stage/corva-$version"
rm -rf "$stage"
mkdir -p "$tree"
corva_remove_on_exit "$stage"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    # Deleted but not yet committed: not in the tree being packaged.
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done |
  tar --null --files-from=- -c | tar -x -C "$tree"
# Quiet unless it fails: the whole log is kept in the output folder.
log="$out/dpkg-buildpackage.log"
if ! (cd "$tree" && dpkg-buildpackage -us -uc -j"$corva_jobs") >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  corva_log "dpkg-buildpackage failed; its log: $log"
  exit 1
fi
rm -f "$out"/corva*_"$version"*
find "$stage" -maxdepth 1 -type f -exec mv -t "$out" {} +
for package in corva-cli corva; do
  realpath "$out/${package}_${version}_$arch.deb"
done
