# What the scripts in this folder share; they source it after `set -euo pipefail`.
#   CORVA_JOBS       parallel build jobs (default 2)
#   CORVA_CACHE_DIR  builds for Windows kept across work trees (default /var/cache/corva)
# build-qt-windows.sh, build-windows-isal.sh and build-windows-deps.sh read these two themselves and
# do not source this file: their own text is the key of what they cache, and a key that changed
# with this file would rebuild the Windows Qt (half an hour) for an unrelated edit here.
# shellcheck shell=bash

CORVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CORVA_LIB=$CORVA_ROOT/scripts/lib.sh
corva_jobs=${CORVA_JOBS:-2}
export CORVA_CACHE_DIR=${CORVA_CACHE_DIR:-/var/cache/corva}
# One time for everything that stamps one into a Windows zip: rcc's resource dates, strip's PE
# headers, the zip's entries (a zip time cannot lie before 1980).
corva_zip_epoch=946684800 # 2000-01-01T00:00:00Z

# Commands run when the script exits, the last added first; one trap, so no script's cleanup
# replaces another's.
corva_exit_commands=()
corva_on_exit() {
  corva_exit_commands=("$1" "${corva_exit_commands[@]}")
  trap corva_run_exit_commands EXIT
}
corva_run_exit_commands() {
  local command
  for command in "${corva_exit_commands[@]}"; do
    eval "$command" || true
  done
}

# corva_remove_on_exit PATH: a temporary file or folder, removed when the script exits.
corva_remove_on_exit() {
  corva_on_exit "rm -rf $(printf %q "$1")"
}

corva_log() { echo "${0##*/}: $*" >&2; }

# The version in CMakeLists.txt's `project(corva VERSION x.y.z ...)`.
corva_version() {
  local version
  version=$(sed -n 's/^project(corva VERSION \([0-9.]*\).*/\1/p' "$CORVA_ROOT/CMakeLists.txt")
  [ -n "$version" ] || { corva_log "no project version in CMakeLists.txt"; return 1; }
  echo "$version"
}

# corva_linux_configure BUILD_DIR [CMAKE_ARG...]: the Linux build every stage makes.
corva_linux_configure() {
  local build=$1
  shift
  cmake -S "$CORVA_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVA_WERROR=ON "$@"
}

# corva_linux_build BUILD_DIR TARGET...: builds the targets, configuring the folder first when it
# holds no build yet (an existing one keeps its settings).
corva_linux_build() {
  local build=$1
  shift
  [ -f "$build/CMakeCache.txt" ] || corva_linux_configure "$build" >&2
  cmake --build "$build" -j"$corva_jobs" --target "$@" >&2
}

# The folder of the mingw-w64 GCC runtime DLLs (libstdc++-6.dll, libgcc_s_seh-1.dll), as the
# compiler reports it.
corva_mingw_runtime() {
  dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)"
}

# corva_windows_dll_dirs [QT_PREFIX]: where the DLLs a Windows program of this build imports are
# found, one folder a line: the Windows Qt, the compiler's runtime, winpthreads.
corva_windows_dll_dirs() {
  [ -z "${1:-}" ] || echo "$1/bin"
  corva_mingw_runtime
  echo /usr/x86_64-w64-mingw32/lib
}

# corva_windows_configure [--qt QT_PREFIX] BUILD_DIR [CMAKE_ARG...]: configures a cross build with
# the mingw-w64 toolchain file and the Windows libraries (built and cached when missing), and with
# the Windows Qt when given.
corva_windows_configure() {
  local qt=
  if [ "$1" = --qt ]; then
    qt=$2
    shift 2
  fi
  local build=$1
  shift
  local prefixes qt_args=()
  prefixes=$("$CORVA_ROOT/scripts/build-windows-deps.sh")
  if [ -n "$qt" ]; then
    prefixes+=";$qt"
    qt_args=(-DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  fi
  cmake -S "$CORVA_ROOT" -B "$build" -G Ninja -DCORVA_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$CORVA_ROOT/cmake/mingw-w64-x86_64.cmake" -DCORVA_WINDOWS_PREFIXES="$prefixes" \
    "${qt_args[@]}" "$@"
}

# corva_wine [PREFIX]: the environment Windows programs run in. The prefix is PREFIX, else the
# caller's WINEPREFIX, else a fresh one that goes (with its wineserver) on exit. A prefix not yet
# set up is set up here, so that neither its cost nor wine's note about it lands on the first
# program run in it. Wine's offer to install .NET and HTML support is switched off: nothing here
# needs them, and on a virtual display it would wait for an answer.
corva_wine() {
  if [ -n "${1:-}" ]; then
    export WINEPREFIX=$1
  elif [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/corva-wine.XXXXXX")
    export WINEPREFIX
    local quoted
    quoted=$(printf %q "$WINEPREFIX")
    corva_on_exit "WINEPREFIX=$quoted wineserver -k 2>/dev/null; rm -rf $quoted"
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  corva_wineserver
}

# The prefix's wineserver kept running until the script ends. Debian starts it with no persistence,
# so it quits the moment its last program does, and a program started in that moment (the next test
# while the last one ends) is refused ("wine client error: ... Connection reset by peer"). A script
# run from one that holds a server for the prefix uses that server. The first program started in it
# starts wine's own background programs, which then live as long as the server and hold whatever
# output they were given: here that is nothing, not a test's output that its runner waits to end.
corva_wineserver() {
  [ "${CORVA_WINESERVER_PREFIX:-}" != "$WINEPREFIX" ] || return 0
  wineserver -w
  wineserver -p
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1
  export CORVA_WINESERVER_PREFIX=$WINEPREFIX
  corva_on_exit "WINEPREFIX=$(printf %q "$WINEPREFIX") wineserver -k 2>/dev/null"
}

# corva_wine_path [QT_PREFIX]: lets wine find the DLLs of the build's programs (Qt's, the
# compiler's runtime) where they were built, not beside the programs.
corva_wine_path() {
  local dir path=
  while read -r dir; do
    path+="${path:+;}Z:${dir//\//\\}"
  done < <(corva_windows_dll_dirs "${1:-}")
  export WINEPATH=$path
}

# corva_under_xvfb SCREEN SCRIPT [ARG...]: runs the bash text SCRIPT, with this library, on a
# virtual X display of size SCREEN (WxHxDEPTH); ARGs are its $1, $2, ...
corva_under_xvfb() {
  local screen=$1 script=$2
  shift 2
  xvfb-run -a -s "-screen 0 $screen" bash -c "set -euo pipefail; source $(printf %q "$CORVA_LIB"); $script" \
    corva-xvfb "$@"
}

# The product's windows on the X display, counted by the title they all carry.
corva_windows_shown() {
  xwininfo -root -tree | grep -c "QRX417K" || true
}

# corva_wait_for_windows PID COUNT SECONDS [WHAT]: waits until COUNT windows are shown while PID
# runs; fails, saying WHAT, when PID ends first or SECONDS pass.
corva_wait_for_windows() {
  local pid=$1 count=$2 seconds=$3 what=${4:-}
  local end=$((SECONDS + seconds))
  while [ "$(corva_windows_shown)" -ne "$count" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended showing $(corva_windows_shown) windows, not $count${what:+: $what}" >&2
      return 1
    fi
    if [ $SECONDS -ge $end ]; then
      echo "$(corva_windows_shown) windows shown after $seconds s, not $count${what:+: $what}" >&2
      return 1
    fi
    sleep 0.2
  done
}

# corva_wine_dpi DPI: the scale Windows programs in the prefix see (96 is 100 %, 144 is 150 %), set
# where both the user's display settings and the system's font settings keep it.
corva_wine_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
  done
}

# corva_windows_trial ZIP DIR: the window's zip unpacked as a user would, into a folder of DIR whose
# name has blanks and Chinese characters, with three rows beside it; sets corva_trial_folder (the
# rows' folder) and corva_trial_app (the unpacked program's folder). Row 1 carries its header block
# again at 4096, as an R260 row 1 does. The prefix links its UI font to CJK faces, as Windows does
# for the captions it draws (wine 8 here still draws the caption's CJK characters as boxes).
corva_windows_trial() {
  local zip=$1 dir=$2
  corva_trial_folder="$dir/Corva 试用 文件夹"
  rm -rf "$dir"
  mkdir -p "$corva_trial_folder"
  unzip -q "$zip" -d "$corva_trial_folder"
  # shellcheck disable=SC2034 # the caller's
  corva_trial_app=$(find "$corva_trial_folder" -mindepth 1 -maxdepth 1 -type d)
  # A process substitution: under pipefail, yes ending on SIGPIPE would fail a pipeline.
  pattern() { head -c "$2" < <(yes "$1" | tr -d '\n'); }
  local header row
  header=$(printf '\x44\x33\x22\x11'; pattern "row 1 header " 28)
  { printf '%s' "$header"; pattern "row one " $((4096 - 32)); printf '%s' "$header"; pattern "row 1 tail " 8160; } >"$corva_trial_folder/行 1.bin"
  for row in 2 3; do pattern "row $row " $((0x300 + row)) >"$corva_trial_folder/行 $row.bin"; done
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
    /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC' /f >/dev/null
}

# On the X display of corva_under_xvfb, in the folder of corva_windows_trial's rows:
# corva_windows_start_trial APP_DIR DESKTOP: starts APP_DIR/corva.exe with the three rows inside a
# wine desktop of size DESKTOP (WxH), so that wine draws the frame with its caption and icon, and
# waits until the window has drawn; sets corva_trial_pid.
corva_windows_start_trial() {
  wine explorer /desktop=Corva,"$2" "$1/corva.exe" "行 1.bin" "行 2.bin" "行 3.bin" &
  corva_trial_pid=$!
  corva_wait_for_windows "$corva_trial_pid" 1 60 "the window did not show"
  sleep 3
}

# corva_windows_close_trial [SHOT.png]: closes the window as a user does: Alt+F4 asks about the
# unsaved rows (drawn into SHOT.png when given), and "不保存" (the button after the default) ends it.
corva_windows_close_trial() {
  local pid=$corva_trial_pid
  xdotool key alt+F4
  corva_wait_for_windows "$pid" 2 60 "no question about the unsaved rows"
  sleep 1
  [ -z "${1:-}" ] || import -window root "$1"
  xdotool key Tab space
  for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$pid" 2>/dev/null; then echo "corva.exe did not close" >&2; return 1; fi
}

# The product's windows on the X display, one line each: "WIDTHxHEIGHT+X+Y title", the size in the
# display's pixels with wine's frame.
corva_windows_geometry() {
  xwininfo -root -tree | sed -n 's/^ *0x[0-9a-f]* "\(.*QRX417K[^"]*\)".* \([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\) .*/\2 \1/p'
}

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
#   cli     corva-cli.exe alone (static: it needs only the system's DLLs) in
#           corva-cli-<version>-windows-x86_64.zip (build folder CORVA_WINDOWS_RELEASE_BUILD,
#           default build-windows-release)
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

  local qt_debian_version
  qt_debian_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
  corva_windows_text() { # SOURCE DEST: with the versions filled in and Windows line ends
    sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/${qt_debian_version%%+*}/g" \
      -e "s/@QT_DEBIAN_VERSION@/$qt_debian_version/g" "$1" | sed 's/$/\r/' >"$2"
  }
  corva_windows_text "$CORVA_ROOT/packaging/windows/README.txt" "$dir/README.txt"
  corva_windows_text "$CORVA_ROOT/packaging/windows/Qt-NOTE.txt" "$dir/licenses/Qt-NOTE.txt"
  local licence_files=(
    /usr/share/common-licenses/LGPL-3:LGPL-3.txt
    /usr/share/common-licenses/GPL-3:GPL-3.txt
    /usr/share/doc/libqt6core6/copyright:qt6-base-copyright.txt
    /usr/share/doc/libisal2/copyright:isa-l-copyright.txt
    /usr/share/doc/gcc-mingw-w64-base/copyright:gcc-runtime-copyright.txt
    /usr/share/doc/mingw-w64-common/copyright:mingw-w64-copyright.txt
  )
  local entry
  for entry in "${licence_files[@]}"; do
    sed 's/$/\r/' "${entry%%:*}" >"$dir/licenses/${entry#*:}"
  done
  if [ -f "$CORVA_ROOT/LICENSE" ]; then
    sed 's/$/\r/' "$CORVA_ROOT/LICENSE" >"$dir/licenses/Corva.txt"
  else
    corva_log "the project has no LICENSE file to ship"
  fi
}
