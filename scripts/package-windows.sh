#!/usr/bin/env bash
# Cross-builds corva.exe and corva-cli.exe against the cached Windows Qt and packs them, with every
# DLL they load, the Windows platform and style plugins, Qt's zh_CN translations, a README and the
# licences, into corva-<version>-windows-x64.zip. Prints the zip's path on the last line.
# Usage: scripts/package-windows.sh [OUT_DIR]   (default dist; CORVA_WINDOWS_UI_BUILD names the
# build folder, default build-windows-ui)
set -euo pipefail
out_dir=$(realpath -m "${1:-dist}")
cd "$(dirname "$0")/.."
build=${CORVA_WINDOWS_UI_BUILD:-build-windows-ui}
jobs=${CORVA_JOBS:-2}
qt_prefix=$(scripts/build-qt-windows.sh | tail -1)
# One time for everything that stamps one: rcc's resource dates, strip's PE headers, the zip's
# entries. So a fresh build of the same source gives the same zip.
zip_time=2000-01-01T00:00:00Z
SOURCE_DATE_EPOCH=$(date -d $zip_time +%s)
export SOURCE_DATE_EPOCH
windows_prefixes="$(scripts/build-windows-deps.sh);$qt_prefix"

# CORVA_WINDOWS_UI_TESTS=ON configures the window's tests into the same folder.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVA_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCORVA_WINDOWS_PREFIXES="$windows_prefixes" \
  -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCORVA_BUILD_UI=ON -DCORVA_BUILD_CLI=ON -DCORVA_BUILD_TESTS="${CORVA_WINDOWS_UI_TESTS:-OFF}" >&2
cmake --build "$build" -j"$jobs" --target corva corva-cli >&2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=corva-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/$name
mkdir -p "$dir/platforms" "$dir/styles" "$dir/translations" "$dir/licenses"
cp "$build/ui/corva.exe" "$build/cli/corva-cli.exe" "$dir/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$dir/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$dir/styles/"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dir/translations/"
# Qt's default prefix lies beside its DLLs' folder; here everything sits beside corva.exe.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$dir/qt.conf"

# Every DLL a program or plugin imports, found in Qt or the compiler's runtime; what is found in
# neither is a system DLL that Windows has.
dll_dirs=("$qt_prefix/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
pending=("$dir"/*.exe "$dir"/platforms/*.dll "$dir"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$dir/$dll" ] && continue
    for dll_dir in "${dll_dirs[@]}"; do
      if [ -f "$dll_dir/$dll" ]; then
        cp "$dll_dir/$dll" "$dir/"
        pending+=("$dir/$dll")
        break
      fi
    done
  done
done

# Debug symbols are of no use to a user and double the download.
find "$dir" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

qt_debian_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
subst() {
  sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/${qt_debian_version%%+*}/g" \
    -e "s/@QT_DEBIAN_VERSION@/$qt_debian_version/g" "$1" | sed 's/$/\r/' >"$2"
}
subst packaging/windows/README.txt "$dir/README.txt"
subst packaging/windows/Qt-NOTE.txt "$dir/licenses/Qt-NOTE.txt"
licence_files=(
  /usr/share/common-licenses/LGPL-3:LGPL-3.txt
  /usr/share/common-licenses/GPL-3:GPL-3.txt
  /usr/share/doc/libqt6core6/copyright:qt6-base-copyright.txt
  /usr/share/doc/libisal2/copyright:isa-l-copyright.txt
  /usr/share/doc/gcc-mingw-w64-base/copyright:gcc-runtime-copyright.txt
  /usr/share/doc/mingw-w64-common/copyright:mingw-w64-copyright.txt
)
for entry in "${licence_files[@]}"; do
  sed 's/$/\r/' "${entry%%:*}" >"$dir/licenses/${entry#*:}"
done
if [ -f LICENSE ]; then
  sed 's/$/\r/' LICENSE >"$dir/licenses/Corva.txt"
else
  echo "package-windows: the project has no LICENSE file to ship" >&2
fi

mkdir -p "$out_dir"
zip_path=$out_dir/$name.zip
rm -f "$zip_path"
# Fixed times and order, so the same inputs give the same zip.
find "$stage" -exec touch -d $zip_time {} +
(cd "$stage" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$zip_path" -@)
echo "$zip_path"
