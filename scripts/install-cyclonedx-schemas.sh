#!/usr/bin/env bash
# The CycloneDX JSON Schemas the SBOM tests validate against, as that project's JavaScript library
# ships them (npm's @cyclonedx/cyclonedx-library). The version and its tarball's SHA-512 are pinned;
# the schemas and the library's licence are kept in $CORVA_CACHE_DIR, outside any work tree.
#   scripts/install-cyclonedx-schemas.sh         fetches them unless they are there; prints their folder
#   scripts/install-cyclonedx-schemas.sh --dir   only prints the folder they are kept in
set -euo pipefail
version=10.5.1
integrity=sha512-qI9SP3s0OmEaRdNbdcvwJ3POKXtKX8EJJdmUqhil2TrUNA3xN20Yc8sM73LcnzRHfiFcJVEY0WOmfNj9ZktesA==
cache=${CORVA_CACHE_DIR:-/var/cache/corva}
kept=$cache/cyclonedx-library-$version
if [ "${1:-}" = --dir ]; then
  echo "$kept/res/schema"
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: $0 [--dir]" >&2; exit 2; }
if [ ! -f "$kept/res/schema/bom-1.5.SNAPSHOT.schema.json" ]; then
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/.cyclonedx-library-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # npm pack fetches the package's tarball alone: none of its dependencies, none of its scripts.
  npm pack --silent --pack-destination "$work" "@cyclonedx/cyclonedx-library@$version" >/dev/null
  tarball=$work/cyclonedx-cyclonedx-library-$version.tgz
  got=sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)
  if [ "$got" != "$integrity" ]; then
    echo "$0: @cyclonedx/cyclonedx-library@$version is not the pinned tarball ($got)" >&2
    exit 1
  fi
  tar -xzf "$tarball" -C "$work" package/LICENSE package/res/schema
  # Renamed into place whole, so that a fetch cut short leaves nothing a test would take.
  mv "$work/package" "$kept"
fi
echo "$kept/res/schema"
