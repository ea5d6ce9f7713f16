#!/usr/bin/env bash
# Builds the standard edition ("Ver 1.00", the window with only its standard
# controls) in build-standard/ (or $VELTRANE_STANDARD_BUILD_DIR) and runs the
# tests of the window program there: the window, its dialogs, start-up and the
# viewer. The packages install the full edition, which scripts/test.sh tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRANE_STANDARD_BUILD_DIR:-build-standard}"
cmake -S . -B "$build_dir" -G Ninja -DVELTRANE_VERSION_TEXT="Ver 1.00" >/dev/null
cmake --build "$build_dir" -j "${VELTRANE_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "${VELTRANE_JOBS:-$(nproc)}" -L '^(ui|app|viewer)$' \
  --output-junit ctest-results.xml
