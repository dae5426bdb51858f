#!/usr/bin/env bash
# Fetches a Debian source package and unpacks it into DEST/src, from the Debian archives the machine
# already uses, through a private apt state with deb-src entries (in DEST/apt), so the machine's own
# apt set-up is left as it is.
# Usage: scripts/fetch-debian-source.sh SOURCE_PACKAGE VERSION DEST
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SOURCE_PACKAGE VERSION DEST" >&2; exit 2; }
package=$1
version=$2
dest=$3
state="$dest/apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources.list.d" "$state/preferences.d"
apt-get indextargets --format '$(ORIGIN) $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  awk '$1 == "Debian" { print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $2 " " $3 " " $4 }' |
  sort -u >"$state/sources.list"
[ -s "$state/sources.list" ] || { echo "fetch-debian-source: no Debian archive in the apt set-up" >&2; exit 1; }
apt_private=(
  -o "Dir::State=$state" -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o "Dir::Etc::Preferences=/dev/null" -o "Dir::Etc::PreferencesParts=$state/preferences.d"
  -o APT::Sandbox::User=root -o Debug::NoLocking=1
)
apt-get "${apt_private[@]}" -qq update >&2
(cd "$dest" && apt-get "${apt_private[@]}" -qq source --download-only "$package=$version" >&2)
# apt has checked the files against the archive's signed index; the .dsc's own signature needs a
# keyring the machine does not have.
dpkg-source -x "$dest/${package}_${version#*:}.dsc" "$dest/src" >&2
