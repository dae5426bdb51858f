#!/usr/bin/env bash
# Cross-builds the minimal Qt the Windows window needs (Widgets, the Windows platform plugin, the
# Windows styles, Test) from Debian's own qt6-base source, with Debian's installed Qt as the host
# tools. The result is cached outside the work tree under a name carrying the Qt version and the
# hash of this script, so a machine builds it once. Prints the install prefix on the last line of
# stdout; everything else goes to stderr.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CORVA_JOBS:-2}
cache=${CORVA_CACHE_DIR:-/var/cache/corva}
log() { echo "build-qt-windows: $*" >&2; }

# The host tools (moc, rcc, uic) must be the very version being cross-built.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
upstream=${version%%+*}
hash=$(cat "$0" "$repo/scripts/fetch-debian-source.sh" | sha256sum | cut -c1-12)
prefix="$cache/qt-$upstream-mingw-$hash"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work-qt-$upstream-$hash"
rm -rf "$prefix" "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

log "fetching qt6-base $version"
"$repo/scripts/fetch-debian-source.sh" qt6-base "$version" "$work"

# OpenGL is switched off at its input (-no-opengl): switching off only the feature would leave
# dynamic GL on, whose software-GL check in the Windows platform plugin needs OpenGL. Debian's source
# leaves out the tablet library that tablet support needs; the window has no use for it. Qt builds
# its DirectWrite 3 font database only together with Direct2D, yet the platform plugin refers to it
# whenever DirectWrite 3 is on: both go, and the plugin keeps to the GDI font database, Qt's default.
features_off=(
  opengl vulkan dbus sql network printsupport concurrent xml direct2d directwrite3 tabletevent zstd icu
  system_zlib system_pcre2 system_harfbuzz system_freetype system_png system_jpeg
  system_doubleconversion
)
feature_args=()
for feature in "${features_off[@]}"; do
  feature_args+=("-DFEATURE_$feature=OFF")
done

log "configuring"
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
  -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DINPUT_opengl=no "${feature_args[@]}" \
  >"$work/configure.log" 2>&1 || { tail -50 "$work/configure.log" >&2; exit 1; }

log "building with -j$jobs"
start=$(date +%s)
cmake --build "$work/build" -j"$jobs" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
log "built in $(($(date +%s) - start)) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
