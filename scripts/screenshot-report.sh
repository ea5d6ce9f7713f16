#!/usr/bin/env bash
# Renders the HTML report of the example run (examples/old/ against
# examples/new/, with subfolders) in headless Chromium into
# docs/screenshot-report.png.
#
#   scripts/screenshot-report.sh [BUILD_DIR]     (default: build)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-${repo}/build}"
[[ "$build_dir" = /* ]] || build_dir="${repo}/${build_dir}"
browser=$(command -v chromium || command -v chromium-browser || true)
[[ -n "$browser" ]] || { echo "$0: chromium is missing (scripts/install-deps.sh --test installs it)" >&2; exit 2; }
cmake --build "$build_dir" --target veltrane-cli >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$repo/examples/old" "$repo/examples/new" "$work/"
cd "$work"
status=0
"$build_dir/bin/veltrane-cli" -q -r -o out.txt --html report.html old new || status=$?
[[ $status -le 1 ]] || { echo "$0: veltrane-cli failed ($status)" >&2; exit 2; }
"$browser" --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars --user-data-dir="$work/profile" \
  --window-size=1000,900 --screenshot="$repo/docs/screenshot-report.png" "file://$work/report.html" 2>/dev/null
echo "wrote $repo/docs/screenshot-report.png"
