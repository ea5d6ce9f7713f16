#!/usr/bin/env bash
# Installs what is missing, builds, and runs Veltrane: the window when a
# display is present, otherwise the command line on the bundled examples.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [[ -x build/bin/veltrane && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  exec build/bin/veltrane
fi
cd examples
status=0
../build/bin/veltrane-cli --sub --output "${TMPDIR:-/tmp}/veltrane-example.txt" old/ new/ || status=$?
echo "(exit status $status; details of every pair in ${TMPDIR:-/tmp}/veltrane-example.txt)"
