#!/usr/bin/env bash
# Builds Veltrane with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (or $VELTRANE_ASAN_BUILD_DIR) and runs the whole test suite
# there. Any finding stops the test that made it, so the run fails; leaks
# count as findings too, and none is suppressed. The packaging tests are left
# out: they build and run programs of their own against the installed
# library, which an instrumented build cannot stand in for.
# Extra arguments go to ctest (e.g. -R Walk).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRANE_ASAN_BUILD_DIR:-build-asan}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j "${VELTRANE_JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build_dir" --output-on-failure --output-junit ctest-results.xml -j "${VELTRANE_JOBS:-$(nproc)}" -LE packaging "$@"
