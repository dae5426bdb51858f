#!/usr/bin/env bash
# Cross-builds the minimal Qt the Windows window needs (Widgets, the Windows platform plugin, the
# Windows styles, Test) from Debian's own qt6-base source, with Debian's installed Qt as the host
# tools. The result is cached outside the work tree under a name carrying the Qt version and the
# hash of this script and its patches, so a machine builds it once. Prints the install prefix on
# the last line of stdout; everything else goes to stderr.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
patch_dir="$repo/scripts/qt-windows-patches"
jobs=${CORVA_JOBS:-2}
cache=${CORVA_CACHE_DIR:-/var/cache/corva}
log() { echo "build-qt-windows: $*" >&2; }

source_package=qt6-base
# The host tools (moc, rcc, uic) must be the very version being cross-built.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
upstream=${version%%+*}
hash=$( (cat "$0"; cat "$patch_dir"/*.patch 2>/dev/null || true) | sha256sum | cut -c1-12)
prefix="$cache/qt-$upstream-mingw-$hash"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work-qt-$upstream-$hash"
rm -rf "$prefix" "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# A private apt state with deb-src entries for the Debian archives the machine already uses, so
# the machine's own apt set-up is left alone.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" \
  "$apt_dir/preferences.d"
apt-get indextargets --format '$(ORIGIN) $(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  awk '$1 == "Debian" { print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $2 " " $3 " " $4 }' |
  sort -u >"$apt_dir/sources.list"
[ -s "$apt_dir/sources.list" ] || { log "no Debian archive found in the apt set-up"; exit 1; }
apt_opts=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts="$apt_dir/preferences.d"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
)
log "fetching $source_package $version"
apt-get "${apt_opts[@]}" -q update >&2
(cd "$work" && apt-get "${apt_opts[@]}" -q source --download-only "$source_package=$version" >&2)
dpkg-source -x "$work/${source_package}_${version#*:}.dsc" "$work/src" >&2
for patch in "$patch_dir"/*.patch; do
  [ -e "$patch" ] || continue
  log "applying $(basename "$patch")"
  patch -d "$work/src" -p1 --forward <"$patch" >&2
done

# Debian's source leaves out the tablet library the tablet support needs; the window has no use for
# it. OpenGL is switched off at its input, so the dynamic-GL code goes with it.
features_off=(
  opengl vulkan dbus sql network printsupport concurrent xml direct2d tabletevent zstd icu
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
