#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it into this system: its contents,
# lintian, the desktop entry and AppStream validators, then the programs unpacked into a throw-away
# root: corva-cli --version, a build and an inspect, corva --version, and the window started from the
# desktop entry's Exec line on a virtual X display. With a file name as argument, that window is
# also saved there as a screenshot (needs ImageMagick's import).
set -euo pipefail
screenshot=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --package
deb=$(scripts/package-deb.sh | tail -n 1)
root=$(mktemp -d)
corva_remove_on_exit "$root"

echo "-- $(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"

echo "-- lintian"
# lintian warns that it runs as root; CI runs as root.
lintian --fail-on error --info "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no errors"

dpkg -x "$deb" "$root"
desktop="$root/usr/share/applications/corva.desktop"
echo "-- desktop-file-validate"
desktop-file-validate "$desktop"
echo "desktop entry valid"
echo "-- appstreamcli validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml

echo "-- the installed corva-cli"
cli="$root/usr/bin/corva-cli"
"$cli" --version
work="$root/work"
mkdir "$work"
for spec in spildr:6144 stepldr:2304 update:32; do
  name=${spec%%:*}
  head -c "${spec#*:}" /dev/zero | tr '\0' "${name:0:1}" >"$work/$name.bin"
done
"$cli" build -p r220 -a 4096 "$work/spildr.bin" "$work/stepldr.bin" "$work/update.bin" -o "$work/flash.bin" --map
"$cli" inspect "$work/flash.bin" -p r220

echo "-- the installed corva"
"$root/usr/bin/corva" --version

echo "-- the window, started from the desktop entry's Exec line"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
# No files given: the field codes (%F) expand to nothing.
command=${exec_line// %[fFuU]/}
export CORVA_SCREENSHOT=$screenshot
mkdir -m 700 "$root/run"
# shellcheck disable=SC2016 # the script's own variables
PATH="$root/usr/bin:$PATH" XDG_RUNTIME_DIR="$root/run" QT_QPA_PLATFORM='' \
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
