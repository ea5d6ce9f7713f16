#!/usr/bin/env bash
# Cross-builds the whole product (engine, core, command line, the windows and
# the viewer) and its tests for
# 64-bit Windows with mingw-w64 into build-windows/ (or $VELTRANE_WINDOWS_BUILD_DIR)
# and runs the tests under Wine, in a Wine prefix of their own inside the build
# folder, then packs the release zip with cpack and checks what it holds, and
# drives the real veltrane.exe by keys against the Linux window
# (scripts/window-keys-check.sh). The
# windows and the viewer are built against Qt for Windows, which
# scripts/build-qt-windows.sh cross-builds from Debian's source once (a later
# run reuses it); their tests run on the offscreen platform. Jobs:
# $VELTRANE_JOBS (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir="${VELTRANE_WINDOWS_BUILD_DIR:-build-windows}"
jobs="${VELTRANE_JOBS:-$(nproc)}"
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 googletest zip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

# A Wine prefix of our own, made once per build folder, so that nothing of the
# user's own Wine set-up (or its absence) changes a result.
export WINEPREFIX=$build_dir/wine-prefix
export WINEDEBUG=-all
# Wine puts what the Recycle Bin gets in the desktop's trash of the data
# home: one of the build folder's own, never the user's.
export XDG_DATA_HOME=$build_dir/wine-data
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
# The Wine server and its services are started here, detached from every
# pipe: started by the first test instead, they would inherit that test's
# output pipe and keep ctest waiting for its end. Stopped when the script ends.
wineserver --persistent </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
wine_program=$(command -v wine)
emulator="env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;$wine_program"

# GoogleTest for Windows, from the sources Debian ships, built once.
gtest_prefix=$build_dir/googletest-install
if [[ ! -f $gtest_prefix/lib/cmake/GTest/GTestConfig.cmake ]]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$build_dir/googletest-build" -j "$jobs" >/dev/null
  cmake --install "$build_dir/googletest-build" >/dev/null
fi

# Qt for Windows, cross-built from Debian's source once and reused after.
qt_prefix=$(scripts/build-qt-windows.sh | tail -n 1)

# The whole product: Qt's toolchain file finds Qt for Windows and loads ours
# for the compiler; moc, rcc and uic are the host's.
qt_configure=(-G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake"
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DCMAKE_FIND_ROOT_PATH="$gtest_prefix"
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator"
  -DVELTRANE_BUILD_GUI=ON)
cmake -S . -B "$build_dir" "${qt_configure[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
# A test that hangs fails after this many seconds instead of holding CI
# (the slowest, the 5 GiB sparse pair, takes a few minutes on two cores).
timeout=900
if ! ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout "$timeout" -LE packaging \
     --output-junit ctest-results.xml; then
  # A test whose program failed without printing a line never ran: Wine did
  # not start it (seen about once in a few thousand starts on a loaded
  # machine). Those alone are run once more; any other failure stands.
  # Told from the JUnit file: ctest leaves LastTest.log empty when it writes one.
  results=$build_dir/ctest-results.xml
  read -r failed unstarted < <(awk '
      /<testcase / { failing = /status="fail"/ }
      failing && /<failure/ { failed++ }
      failing && /<system-out><\/system-out>/ { silent++ }
      END { print failed + 0, silent + 0 }' "$results")
  if [[ $failed -eq 0 || $unstarted -ne $failed ]]; then
    exit 1
  fi
  echo "Wine did not start $failed test(s); running them once more" >&2
  # Its own summary, of a handful of tests, would read as the suite's: it goes
  # to a file, shown when the second run fails; scripts/test-summary.sh counts
  # the suite with these tests' second results.
  if ! ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout "$timeout" -LE packaging \
       --rerun-failed --output-junit ctest-rerun.xml >"$build_dir/ctest-rerun.log" 2>&1; then
    cat "$build_dir/ctest-rerun.log"
    exit 1
  fi
  scripts/test-summary.sh Windows="$build_dir"
fi

# What was skipped under Wine, and why: the GoogleTest tests from the JUnit
# file(s), the QtTest functions from the result files their wrapper keeps.
echo "Skipped under Wine:"
awk '
    match($0, /<testcase name="[^"]*"/) {
      name = substr($0, RSTART + 16, RLENGTH - 17)
      skipped = /status="notrun"/
      want = 0
    }
    # GoogleTest writes its reason on the line after "file:line: Skipped".
    skipped && want {
      line = $0
      gsub(/&quot;/, "\"", line); gsub(/&apos;/, "'"'"'", line); gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line)
      gsub(/&amp;/, "\\&", line)
      reason[name] = line
      want = 0
    }
    skipped && /: Skipped$/ { want = 1 }
    skipped && /<\/testcase>/ { seen[name] = 1 }
    END { for (n in seen) print "  " n ": " (n in reason && reason[n] != "" ? reason[n] : "(no reason given)") }
  ' "$build_dir"/ctest-results.xml | sort
find "$build_dir/tests" -name '*.result.txt' -print0 | xargs -0 grep -h '^SKIP' | sed 's/^SKIP *: */  /' | sort

# The standard edition: the same sources with another version text, built
# once to show that they compile as that edition too (its behaviour is
# tested on Linux by scripts/test-standard.sh).
cmake -S . -B "$build_dir/standard" "${qt_configure[@]}" -DVELTRANE_BUILD_TESTS=OFF \
  -DVELTRANE_VERSION_TEXT="Ver 1.00" >/dev/null
cmake --build "$build_dir/standard" -j "$jobs" --target veltrane_app >/dev/null
echo "Standard edition for Windows: $build_dir/standard/bin/veltrane.exe"

# The release: cpack's zip holds the programs with Qt's DLLs and the plugins
# the window needs (no compiler DLLs: the run-time is linked in), the engine
# library with its import library and header, the README and the licence.
(cd "$build_dir" && rm -f veltrane-*-windows-x86_64.zip && cpack -G ZIP >/dev/null)
zip_file=$(cd "$build_dir" && ls veltrane-*-windows-x86_64.zip)
listing=$(cd "$build_dir" && cmake -E tar tf "$zip_file")
for f in bin/veltrane.exe bin/veltrane-view.exe bin/veltrane-cli.exe bin/veltrane.dll bin/Qt6Core.dll bin/Qt6Gui.dll \
         bin/Qt6Widgets.dll bin/platforms/qwindows.dll bin/styles/qwindowsvistastyle.dll lib/libveltrane.dll.a \
         include/veltrane/engine.h README.md LICENSE; do
  if ! grep -q "/$f\$" <<<"$listing"; then
    echo "The Windows zip lacks $f" >&2
    exit 1
  fi
done
# What only the tests use stays out.
for f in bin/Qt6Test.dll bin/platforms/qoffscreen.dll; do
  if grep -q "/$f\$" <<<"$listing"; then
    echo "The Windows zip holds $f, which only the tests use" >&2
    exit 1
  fi
done
echo "Windows zip: $zip_file, $(stat -c %s "$build_dir/$zip_file") bytes"

# The real window under Wine, driven by key presses, against the Linux
# window under the same keys (the Linux build of scripts/test.sh, made here
# when there is none).
linux_build="${VELTRANE_LINUX_BUILD_DIR:-build}"
if [[ ! -x $linux_build/bin/veltrane || ! -x $linux_build/bin/veltrane-cli ]]; then
  VELTRANE_BUILD_DIR=$linux_build scripts/build.sh >/dev/null
fi
scripts/window-keys-check.sh "$build_dir" "$linux_build"
