#!/usr/bin/env bash
# Builds the Debian packages and checks them without installing them into this system: each
# package's fields and exact contents (corva-cli with no Qt in its Depends nor in what the program
# links), lintian at its pedantic level on the source package and both binaries, the desktop entry
# and AppStream validators, then the programs, each package unpacked into a throw-away root of its
# own: corva-cli --version, a build and an inspect, corva --version, and the window started from
# the desktop entry's Exec line on a virtual X display. With a file name as argument, that window
# is also saved there as a screenshot (needs ImageMagick's import).
set -euo pipefail
screenshot=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --package
mapfile -t debs < <(scripts/package-deb.sh)
cli_deb=${debs[0]}
window_deb=${debs[1]}
changes=$(dirname "$cli_deb")/$(basename "$cli_deb" .deb | sed 's/^corva-cli_/corva_/').changes

fail() {
  corva_log "$*"
  exit 1
}

# package_files DEB: the files and links the package installs, one path a line, sorted.
package_files() {
  dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./||' | sort
}

# expect_files DEB PATH...: the package installs exactly these files and links.
expect_files() {
  local deb=$1
  shift
  local unexpected
  if ! unexpected=$(diff <(printf '%s\n' "$@" | sort) <(package_files "$deb")); then
    fail "$(basename "$deb") does not hold the files it should (< missing, > not expected):
$unexpected"
  fi
}

# field_has DEB FIELD REGEX: whether the package's FIELD has a match of the extended REGEX, in
# any case.
field_has() {
  grep -Eqi "$3" <<<"$(dpkg-deb --field "$1" "$2")"
}

for deb in "$cli_deb" "$window_deb"; do
  echo "-- $(basename "$deb"): $(stat -c %s "$deb") bytes"
  dpkg-deb --field "$deb"
  dpkg-deb --contents "$deb"
done

echo "-- what each package holds and needs"
expect_files "$cli_deb" usr/bin/corva-cli usr/share/bash-completion/completions/corva-cli \
  usr/share/man/man1/corva-cli.1.gz usr/share/doc/corva-cli/{changelog.gz,copyright} \
  usr/share/cmake/Corva/{CorvaConfig,CorvaConfigVersion,CorvaAddImage}.cmake \
  usr/share/lintian/overrides/corva-cli \
  $(cd data/schemas && printf 'usr/share/corva/schemas/%s\n' *.schema.json)
expect_files "$window_deb" usr/bin/corva usr/share/applications/corva.desktop \
  usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/corva.png \
  usr/share/icons/hicolor/scalable/apps/corva.svg usr/share/man/man1/corva.1.gz \
  usr/share/metainfo/org.example.corva.metainfo.xml usr/share/doc/corva/{changelog.gz,copyright} \
  usr/share/lintian/overrides/corva
echo "corva-cli Depends: $(dpkg-deb --field "$cli_deb" Depends)"
echo "corva Depends: $(dpkg-deb --field "$window_deb" Depends)"
! field_has "$cli_deb" Depends 'qt|font' || fail "corva-cli depends on Qt or fonts"
field_has "$window_deb" Depends 'libqt6widgets6' || fail "corva's Depends lacks libqt6widgets6"
field_has "$window_deb" Depends 'qt6-qpa-plugins' || fail "corva's Depends lacks qt6-qpa-plugins"
field_has "$cli_deb" Recommends '^bash-completion$' || fail "corva-cli's Recommends is not bash-completion"
field_has "$window_deb" Recommends 'corva-cli' || fail "corva's Recommends lacks corva-cli"

cli_root=$(mktemp -d)
window_root=$(mktemp -d)
corva_remove_on_exit "$cli_root"
corva_remove_on_exit "$window_root"
dpkg -x "$cli_deb" "$cli_root"
dpkg -x "$window_deb" "$window_root"
cli="$cli_root/usr/bin/corva-cli"
cli_libraries=$(objdump -p "$cli" | sed -n 's/^ *NEEDED *//p')
echo "corva-cli links: $(echo "$cli_libraries" | paste -sd ' ')"
! grep -qi 'qt' <<<"$cli_libraries" || fail "corva-cli links Qt"

echo "-- lintian --pedantic: the source package and both binaries"
# lintian warns that it runs as root; CI runs as root.
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic \
  "$changes" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no tags on $(basename "$changes")"

desktop="$window_root/usr/share/applications/corva.desktop"
echo "-- desktop-file-validate"
desktop-file-validate "$desktop"
echo "desktop entry valid"
echo "-- appstreamcli validate"
appstreamcli validate --no-net "$window_root"/usr/share/metainfo/*.metainfo.xml

echo "-- corva-cli from its package"
"$cli" --version
work="$cli_root/work"
mkdir "$work"
for spec in spildr:6144 stepldr:2304 update:32; do
  name=${spec%%:*}
  head -c "${spec#*:}" /dev/zero | tr '\0' "${name:0:1}" >"$work/$name.bin"
done
"$cli" build -p r220 -a 4096 "$work/spildr.bin" "$work/stepldr.bin" "$work/update.bin" \
  -o "$work/flash.bin" --map
"$cli" inspect "$work/flash.bin" -p r220

echo "-- corva from its package"
"$window_root/usr/bin/corva" --version

echo "-- the window, started from the desktop entry's Exec line"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
# No files given: the field codes (%F) expand to nothing.
command=${exec_line// %[fFuU]/}
export CORVA_SCREENSHOT=$screenshot
mkdir -m 700 "$window_root/run"
# Of the two packages, only the window's is on the PATH.
# shellcheck disable=SC2016 # the script's own variables
PATH="$window_root/usr/bin:$PATH" XDG_RUNTIME_DIR="$window_root/run" QT_QPA_PLATFORM='' \
  corva_under_xvfb 1600x900x24 '
  $1 &
  pid=$!
  corva_wait_for_windows $pid 1 20
  xwininfo -root -tree | grep "QRX417K"
  sleep 1  # let the first paint finish
  [ -z "$CORVA_SCREENSHOT" ] || import -window root "$CORVA_SCREENSHOT"
  kill $pid
' "$command"
echo "window shown: $command"
[ -n "$screenshot" ] && echo "screenshot: $screenshot"
echo "package checks passed"
