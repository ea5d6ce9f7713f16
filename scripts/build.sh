#!/usr/bin/env bash
# Configures and builds Veltrane into build/ (or $VELTRANE_BUILD_DIR), with
# $VELTRANE_JOBS parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRANE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" -j "${VELTRANE_JOBS:-$(nproc)}"
