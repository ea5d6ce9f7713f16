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
case $status in
  0) meaning="every pair is the same" ;;
  1) meaning="differences were found, as the example folders hold" ;;
  *) meaning="trouble: a file could not be read or the details could not be written" ;;
esac
echo "(exit status $status: $meaning; details of every pair in ${TMPDIR:-/tmp}/veltrane-example.txt)"
