#!/usr/bin/env bash
# Cross-builds Qt for 64-bit Windows from Debian's own qt6-base source, of
# exactly the version of the installed host tools (moc, rcc and uic run on
# this machine while the windows are built), with Debian's patches applied.
# Only what the windows need is built: Core, Gui, Widgets, Test, the windows
# and offscreen platform plugins and the Vista style. Installed into a prefix
# named by that version, reused while it exists; nothing but the source
# package is downloaded. Prints the prefix as its last line.
#
# Prefix: $VELTRANE_QT_WINDOWS_PREFIX, else a folder of the user's cache
# (kept across clean clones, so that a second CI run takes seconds).
# Jobs: $VELTRANE_JOBS (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
jobs="${VELTRANE_JOBS:-$(nproc)}"
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}" >&2
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  fi
}
install_missing qt6-base-dev-tools dpkg-dev cmake ninja-build g++-mingw-w64-x86-64-posix \
  gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64

version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
prefix="${VELTRANE_QT_WINDOWS_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrane/qt6-windows-$version}"
if [[ -f $prefix/lib/cmake/Qt6/qt.toolchain.cmake && -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

# The source package: a deb-src line of its own, beside the system's.
sources=/etc/apt/sources.list.d/veltrane-qt-source.sources
if ! apt-get source --print-uris "qt6-base=$version" >/dev/null 2>&1; then
  echo "Adding $sources for Debian's qt6-base source" >&2
  $sudo tee "$sources" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-qt.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Fetching qt6-base $version source" >&2
# dpkg-source unpacks it with Debian's patches applied.
(cd "$work" && apt-get source -qq "qt6-base=$version" >&2)
qt_source=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n 1)

# Off: what the windows do not use. tabletevent needs wintab, which the
# +dfsg tarball drops; dynamicgl needs opengl; the bundled FreeType is what
# the offscreen plugin is built on. direct2d stays on: the font database
# links against it.
echo "Building Qt for Windows into $prefix ($jobs jobs)" >&2
rm -rf "$prefix"
cmake -S "$qt_source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON \
  -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_sql=OFF -DFEATURE_testlib=ON >"$work/configure.log" 2>&1 || {
  tail -n 40 "$work/configure.log" >&2
  exit 1
}
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || {
  grep -m 20 -B2 -A8 'error' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
  exit 1
}
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
echo "$prefix"
