#!/usr/bin/env bash
# The window on Windows: builds the Windows Qt when the cache lacks it, cross-builds the window and
# its tests, runs the window tests under wine offscreen, then packs the zip and uses it as a Windows
# user would: unpacked into a folder whose name has blanks and Chinese characters; the icon inside
# corva.exe checked; corva.exe started with three rows and the real Windows platform plugin on a
# virtual X server, drawn into a screenshot, closed with Alt+F4 past the unsaved-rows question; and
# the unpacked corva-cli.exe started on its own. The screenshots are left in the build folder
# (corva-windows.png, corva-windows-close.png). What corva-cli.exe writes is compared with the Linux
# corva-cli's by scripts/compare-windows-cli.sh, in scripts/test-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
scripts/install-deps.sh --windows
export CORVA_WINDOWS_UI_BUILD=${CORVA_WINDOWS_UI_BUILD:-build-windows-ui}
build=$PWD/$CORVA_WINDOWS_UI_BUILD
qt_prefix=$(scripts/build-qt-windows.sh | tail -1)

echo "-- the window and corva-cli for Windows, and the zip"
zip_path=$(CORVA_WINDOWS_UI_TESTS=ON scripts/package-windows.sh "$build/dist" | tail -1)
unzip -l "$zip_path" | tail -1
ls -l "$zip_path"

# The wine prefix the build's tests run in (see the toolchain file): creating one costs seconds.
corva_wine "$build/wine-prefix"
corva_wine_path "$qt_prefix"

echo "-- window tests under wine (offscreen)"
ui_tests=$(cmake --build "$build" --target help | sed -n 's/^\(corva_ui_[A-Za-z]*Test\):.*/\1/p')
# shellcheck disable=SC2086
cmake --build "$build" -j"$corva_jobs" --target $ui_tests
ctest --test-dir "$build" -R '^ui\.' --output-on-failure -j1

echo "-- the zip, unpacked and run"
smoke=$build/smoke
corva_windows_trial "$zip_path" "$smoke"
folder=$corva_trial_folder
app_dir=$corva_trial_app

# Explorer and the taskbar draw the icon group of the program file: it must be the project's icon.
wrestool -x -t 14 "$app_dir/corva.exe" >"$smoke/corva-exe.ico"
diff <(icotool -l "$smoke/corva-exe.ico") <(icotool -l ui/icons/corva.ico)
echo "corva.exe carries the application icon: $(icotool -l "$smoke/corva-exe.ico" | grep -o 'width=[0-9]*' | tr '\n' ' ')"

# The real Windows platform plugin, with the three rows given on the command line, then closed past
# the unsaved-rows question. The DLLs come from the unpacked folder only, not from the build's
# search path.
# shellcheck disable=SC2016 # the script's own variables
WINEPATH='' corva_under_xvfb 1280x800x24 '
  cd "$1"
  corva_windows_start_trial "$2" 1280x800
  import -window root "$3/corva-windows.png"
  corva_windows_close_trial "$3/corva-windows-close.png"
' "$folder" "$app_dir" "$build"
echo "screenshots: $build/corva-windows.png, $build/corva-windows-close.png"

# The unpacked corva-cli.exe starts with the DLLs of the unpacked folder and the system's alone.
cli_version=$(cd "$folder" && WINEPATH='' wine "$app_dir/corva-cli.exe" --version)
[ "$cli_version" = "corva-cli $(corva_version)" ] || { echo "the unpacked corva-cli.exe says: $cli_version"; exit 1; }
echo "the unpacked corva-cli.exe runs: $cli_version"
