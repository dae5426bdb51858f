# shellcheck shell=bash
# The Linux build and the mingw-w64 cross build for Windows.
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
