#!/usr/bin/env bash
# Configures and builds Veltrane into build/ (or $VELTRANE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRANE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
