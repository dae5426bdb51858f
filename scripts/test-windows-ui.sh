#!/usr/bin/env bash
# The window on Windows: builds the Windows Qt when the cache lacks it, cross-builds the window and
# its tests, runs the window tests under wine offscreen, then packs the zip and uses it as a Windows
# user would: unpacked into a folder whose name has blanks and Chinese characters; the icon inside
# corva.exe checked; corva.exe started with three rows and the real Windows platform plugin on a
# virtual X server, drawn into a screenshot, closed with Alt+F4 past the unsaved-rows question; and
# an R260 image built by the unpacked corva-cli.exe, compared byte for byte with the Linux
# corva-cli's. The screenshots are left in the build folder (corva-windows.png,
# corva-windows-close.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
jobs=${CORVA_JOBS:-2}
export CORVA_WINDOWS_UI_BUILD=${CORVA_WINDOWS_UI_BUILD:-build-windows-ui}
build=$PWD/$CORVA_WINDOWS_UI_BUILD
linux_build=${CORVA_BUILD:-build}
qt_prefix=$(scripts/build-qt-windows.sh | tail -1)

echo "-- the window and corva-cli for Windows, and the zip"
zip_path=$(CORVA_WINDOWS_UI_TESTS=ON scripts/package-windows.sh "$build/dist" | tail -1)
unzip -l "$zip_path" | tail -1
ls -l "$zip_path"

# The wine prefix the build's tests run in (see the toolchain file): creating one costs seconds.
export WINEPREFIX=$build/wine-prefix
# On the virtual display wine would otherwise offer to install .NET and HTML support; neither is needed.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix)"
WINEPATH+=";$(windows_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH

echo "-- window tests under wine (offscreen)"
ui_tests=$(cmake --build "$build" --target help | sed -n 's/^\(corva_ui_[A-Za-z]*Test\):.*/\1/p')
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $ui_tests
ctest --test-dir "$build" -R '^ui\.' --output-on-failure -j1

echo "-- the zip, unpacked and run"
smoke=$build/smoke
rm -rf "$smoke"
folder="$smoke/Corva 试用 文件夹"
mkdir -p "$folder"
unzip -q "$zip_path" -d "$folder"
app_dir=$(find "$folder" -mindepth 1 -maxdepth 1 -type d)

# Explorer and the taskbar draw the icon group of the program file: it must be the project's icon.
wrestool -x -t 14 "$app_dir/corva.exe" >"$smoke/corva-exe.ico"
diff <(icotool -l "$smoke/corva-exe.ico") <(icotool -l ui/icons/corva.ico)
echo "corva.exe carries the application icon: $(icotool -l "$smoke/corva-exe.ico" | grep -o 'width=[0-9]*' | tr '\n' ' ')"

# R260 with a fastboot file: row 1 carries its header block again at 4096.
if [ ! -x "$linux_build/cli/corva-cli" ]; then
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux_build" -j"$jobs" --target corva-cli
fi
# A process substitution: under pipefail, yes ending on SIGPIPE would fail a pipeline.
pattern() { head -c "$2" < <(yes "$1" | tr -d '\n'); }
header=$(printf '\x44\x33\x22\x11'; pattern "row 1 header " 28)
{ printf '%s' "$header"; pattern "row one " $((4096 - 32)); printf '%s' "$header"; pattern "row 1 tail " 8160; } >"$folder/行 1.bin"
for row in 2 3 4 5; do pattern "row $row " $((0x300 + row)) >"$folder/行 $row.bin"; done
pattern "fast boot " 1024 >"$folder/fast boot.bin"
# Windows links its UI font to CJK faces for the captions it draws; wine's prefix is told the same.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC' /f >/dev/null

# The real Windows platform plugin on a virtual X server, inside a wine desktop so that wine draws
# the frame with its caption and icon, with three rows given on the command line. Closed as a user
# closes it: Alt+F4 asks about the unsaved rows, and "不保存" (the button after the default) ends
# it. The DLLs come from the unpacked folder only, not from the build's search path.
WINEPATH='' xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  cd "$1"
  wine explorer /desktop=Corva,1280x800 "$2/corva.exe" "行 1.bin" "行 2.bin" "行 3.bin" & pid=$!
  windows() { xwininfo -root -tree | grep -c "QRX417K" || true; }
  wait_for_windows() {
    for _ in $(seq 120); do
      [ "$(windows)" -eq "$1" ] && return 0
      kill -0 $pid 2>/dev/null || { echo "corva.exe ended with $(windows) windows, not $1"; exit 1; }
      sleep 0.5
    done
    echo "corva.exe shows $(windows) windows, not $1: $2"; exit 1
  }
  wait_for_windows 1 "the window did not show"
  sleep 3
  import -window root "$3/corva-windows.png"
  xdotool key alt+F4
  wait_for_windows 2 "no question about the unsaved rows"
  sleep 1
  import -window root "$3/corva-windows-close.png"
  xdotool key Tab space
  for _ in $(seq 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
  if kill -0 $pid 2>/dev/null; then echo "corva.exe did not close"; exit 1; fi
' smoke "$folder" "$app_dir" "$build"
echo "screenshots: $build/corva-windows.png, $build/corva-windows-close.png"

r260_args=(build -p r260 --sysinfo-addr 0x20000 --sysinfo-gap 0x2000 --fastboot "fast boot.bin"
  "行 1.bin" "行 2.bin" "行 3.bin" "行 4.bin" "行 5.bin")
linux_cli=$(realpath "$linux_build/cli/corva-cli")
(cd "$folder" && "$linux_cli" "${r260_args[@]}" -o "linux 映像.bin" >"$smoke/linux.out")
(cd "$folder" && WINEPATH='' wine "$app_dir/corva-cli.exe" "${r260_args[@]}" -o "windows 映像.bin" >"$smoke/windows.out")
cmp "$smoke/linux.out" "$smoke/windows.out"
cmp "$folder/linux 映像.bin" "$folder/windows 映像.bin"
echo "R260 image and output of the unpacked corva-cli.exe equal the Linux corva-cli's ($(stat -c %s "$folder/linux 映像.bin") bytes)"
