# shellcheck shell=bash
# The Windows zips: reproducible packing and what each one holds.
# One time for everything that stamps one into a Windows zip: rcc's resource dates, strip's PE
# headers, the zip's entries (a zip time cannot lie before 1980).
corva_zip_epoch=946684800 # 2000-01-01T00:00:00Z

# corva_zip FOLDER ZIP: packs the files inside FOLDER into ZIP so that the same files give the same
# bytes: one time stamp, entries in byte order, permissions fixed, no extra fields or folder entries.
corva_zip() {
  local folder=$1 zip=$2
  rm -f "$zip"
  chmod -R u=rwX,go=rX "$folder"
  find "$folder" -mindepth 1 -exec touch -h -d "@$corva_zip_epoch" {} +
  # A zip keeps local time: UTC, so that the zone of the machine does not show.
  (cd "$folder" && find . -mindepth 1 -type f -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -q -X -D "$zip" -@)
}

# corva_windows_zip window|cli OUT_DIR: cross-builds for Windows and packs a zip into OUT_DIR;
# prints its path on the last line of stdout, everything else on stderr.
#   window  corva.exe and corva-cli.exe with every DLL they load, the Windows platform and style
#           plugins, Qt's zh_CN translations, a README and the licences, in the folder
#           corva-<version>-windows-x64 of corva-<version>-windows-x64.zip (build folder
#           CORVA_WINDOWS_UI_BUILD, default build-windows-ui; CORVA_WINDOWS_UI_TESTS=ON configures
#           the window's tests into it too)
#   cli     corva-cli.exe alone (static: it needs only the system's DLLs), a README and the licences
#           of what it links in, in corva-cli-<version>-windows-x86_64.zip (build folder
#           CORVA_WINDOWS_RELEASE_BUILD, default build-windows-release)
corva_windows_zip() {
  local variant=$1 out_dir
  out_dir=$(realpath -m "$2")
  local version build qt stage
  version=$(corva_version)
  export SOURCE_DATE_EPOCH=$corva_zip_epoch
  stage=$(mktemp -d)
  corva_remove_on_exit "$stage"
  case $variant in
    window)
      build=${CORVA_WINDOWS_UI_BUILD:-build-windows-ui}
      qt=$("$CORVA_ROOT/scripts/build-qt-windows.sh" | tail -1)
      corva_windows_configure --qt "$qt" "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCORVA_BUILD_UI=ON -DCORVA_BUILD_CLI=ON -DCORVA_BUILD_TESTS="${CORVA_WINDOWS_UI_TESTS:-OFF}" >&2
      cmake --build "$build" -j"$corva_jobs" --target corva corva-cli >&2
      corva_windows_window_files "$build" "$qt" "$version" "$stage/corva-$version-windows-x64"
      mkdir -p "$out_dir"
      corva_zip "$stage" "$out_dir/corva-$version-windows-x64.zip"
      echo "$out_dir/corva-$version-windows-x64.zip"
      ;;
    cli)
      build=${CORVA_WINDOWS_RELEASE_BUILD:-build-windows-release}
      corva_windows_configure "$build" -DCMAKE_BUILD_TYPE=Release -DCORVA_BUILD_UI=OFF -DCORVA_BUILD_TESTS=OFF >&2
      cmake --build "$build" -j"$corva_jobs" --target corva-cli >&2
      x86_64-w64-mingw32-strip -o "$stage/corva-cli.exe" "$build/cli/corva-cli.exe"
      corva_windows_text "$CORVA_ROOT/packaging/windows/README-cli.txt" "$stage/README.txt" "$version"
      corva_windows_cli_licences "$stage/licenses"
      mkdir -p "$out_dir"
      corva_zip "$stage" "$out_dir/corva-cli-$version-windows-x86_64.zip"
      echo "$out_dir/corva-cli-$version-windows-x86_64.zip"
      ;;
    *)
      corva_log "corva_windows_zip: no variant $variant"
      return 2
      ;;
  esac
}

# corva_windows_window_files BUILD QT_PREFIX VERSION DIR: what the window's zip holds, put into DIR.
corva_windows_window_files() {
  local build=$1 qt=$2 version=$3 dir=$4
  mkdir -p "$dir/platforms" "$dir/styles" "$dir/translations" "$dir/licenses"
  cp "$build/ui/corva.exe" "$build/cli/corva-cli.exe" "$dir/"
  cp "$qt/plugins/platforms/qwindows.dll" "$dir/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dir/styles/"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dir/translations/"
  # Qt's default prefix lies beside its DLLs' folder; here everything sits beside corva.exe.
  printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$dir/qt.conf"

  # Every DLL a program or plugin imports, found in Qt or the compiler's runtime; what is found in
  # neither is a system DLL that Windows has.
  local dll_dirs pending binary dll dll_dir
  mapfile -t dll_dirs < <(corva_windows_dll_dirs "$qt")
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

  corva_windows_text "$CORVA_ROOT/packaging/windows/README.txt" "$dir/README.txt" "$version"
  corva_windows_text "$CORVA_ROOT/packaging/windows/Qt-NOTE.txt" "$dir/licenses/Qt-NOTE.txt" "$version"
  corva_windows_cli_licences "$dir/licenses"
  local entry
  for entry in \
    /usr/share/common-licenses/LGPL-3:LGPL-3.txt \
    /usr/share/common-licenses/GPL-3:GPL-3.txt \
    /usr/share/doc/libqt6core6/copyright:qt6-base-copyright.txt; do
    corva_windows_licence "${entry%%:*}" "$dir/licenses/${entry#*:}"
  done
}

# corva_windows_text SOURCE DEST VERSION: a text of packaging/windows with the versions filled in and
# Windows line ends.
corva_windows_text() {
  local qt_debian_version
  qt_debian_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
  sed -e "s/@VERSION@/$3/g" -e "s/@QT_VERSION@/${qt_debian_version%%+*}/g" \
    -e "s/@QT_DEBIAN_VERSION@/$qt_debian_version/g" "$1" | sed 's/$/\r/' >"$2"
}

# corva_windows_licence SOURCE DEST: a licence file with Windows line ends.
corva_windows_licence() {
  sed 's/$/\r/' "$1" >"$2"
}

# corva_windows_cli_licences DIR: the licences of Corva and of what corva-cli.exe links in: ISA-L
# and libsodium (built from Debian's own sources), CLI11, nlohmann-json, the GCC runtime and MinGW-w64's.
corva_windows_cli_licences() {
  local dir=$1 entry
  mkdir -p "$dir"
  for entry in \
    "$CORVA_ROOT/LICENSE:Corva.txt" \
    /usr/share/doc/libisal2/copyright:isa-l-copyright.txt \
    /usr/share/doc/libsodium23/copyright:libsodium-copyright.txt \
    /usr/share/doc/libcli11-dev/copyright:cli11-copyright.txt \
    /usr/share/doc/nlohmann-json3-dev/copyright:nlohmann-json-copyright.txt \
    /usr/share/doc/gcc-mingw-w64-base/copyright:gcc-runtime-copyright.txt \
    /usr/share/doc/mingw-w64-common/copyright:mingw-w64-copyright.txt; do
    corva_windows_licence "${entry%%:*}" "$dir/${entry#*:}"
  done
}
