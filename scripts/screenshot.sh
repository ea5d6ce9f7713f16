#!/usr/bin/env bash
# Renders the main window after a small run (examples/old/ against
# examples/new/, with subfolders) into docs/screenshot.png, the full edition's
# window after the same run into docs/screenshot-full.png, and each dialog
# opened over it into docs/screenshot-config.png (Form5),
# docs/screenshot-copy.png (Form2), docs/screenshot-delete-same.png (Form3)
# and docs/screenshot-delete-non-exist.png (Form4); and the viewer on that
# run's output file into docs/screenshot-viewer.png.
#
#   scripts/screenshot.sh [BUILD_DIR]     (default: build, as scripts/build.sh makes it)
#
# Draws on a virtual X display (Xvfb) when one can be started, else on Qt's
# offscreen platform. Only the small preview program and the viewer are
# built, if needed.
#
#   scripts/screenshot.sh --windows WINDOWS_BUILD_DIR
#
# Draws the Windows programs of a cross-build (bin/veltrane.exe,
# bin/veltrane-view.exe) under Wine on a virtual X display, as the screen
# shows them: the real veltrane.exe, driven by key presses from its first
# start through the same run, into docs/screenshot-windows-main.png; its
# configuration dialog opened by "Config" over it into
# docs/screenshot-windows-dialog.png; and veltrane-view.exe on the run's
# output file into docs/screenshot-windows-viewer.png.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
docs="${repo}/docs"

if [[ "${1:-}" == "--windows" ]]; then
  [[ $# -eq 2 ]] || { echo "usage: scripts/screenshot.sh --windows WINDOWS_BUILD_DIR" >&2; exit 2; }
  windows_build="$(cd "$2" 2>/dev/null && pwd)" || { echo "no folder $2" >&2; exit 2; }
  for program in veltrane.exe veltrane-view.exe; do
    if [[ ! -f "${windows_build}/bin/${program}" ]]; then
      echo "no ${windows_build}/bin/${program}: build the Windows programs first (scripts/test-windows.sh)" >&2
      exit 2
    fi
  done
  # shellcheck source=scripts/window-keys.bash
  source "${repo}/scripts/window-keys.bash"
  keys_install_tools wine wine64 imagemagick
  work="$(mktemp -d)"
  keys_results="$work"
  trap 'keys_stop_wine; keys_stop_display; rm -rf "$work"' EXIT
  keys_start_display 1280x800  # room for the viewer's 1100 x 720
  keys_start_wine "$windows_build"
  level=$(keys_feature_level "$windows_build")

  # Started from where a user might unpack them, so that the viewer's
  # default path in the configuration dialog reads as on a Windows of theirs.
  programs="${WINEPREFIX}/drive_c/Program Files/Veltrane"
  rm -rf "$programs"
  mkdir -p "$programs"
  cp -r "${windows_build}/bin/." "$programs/"
  keys_start_windows_program "$programs" "${work}/run" "${work}/veltrane.log"
  keys_compare_run "$level" "examples\\old\\" "examples\\new\\" "C:\\Def1.txt"
  # A click in the report box takes the selection away; the pointer leaves.
  keys_click "$keys_main" 300 $((220 + keys_row))
  xdotool mousemove 0 0
  sleep 0.5
  keys_capture "$keys_main" "${docs}/screenshot-windows-main.png"
  echo "wrote docs/screenshot-windows-main.png"

  if keys_level_at_least "$level" 2.1; then
    keys_click "$keys_main" 226 $((317 + keys_row))  # Config
    dialog=$(keys_wait_window '^Veltrane - Config$')
    xdotool mousemove 0 0
    sleep 0.5
    keys_capture "$dialog" "${docs}/screenshot-windows-dialog.png"
    echo "wrote docs/screenshot-windows-dialog.png"
    keys_point "$dialog"
    keys_press Escape
    keys_wait_gone '^Veltrane - Config$'
  fi
  keys_exit "$keys_pid"

  (cd "${work}/run" && exec wine "${programs}/veltrane-view.exe" 'C:\Def1.txt' >"${work}/viewer.log" 2>&1) &
  viewer_pid=$!
  keys_watch_pid=$viewer_pid
  viewer=$(keys_wait_window 'Veltrane Viewer$' 60)
  xdotool mousemove 0 0
  sleep 1
  keys_capture "$viewer" "${docs}/screenshot-windows-viewer.png"
  echo "wrote docs/screenshot-windows-viewer.png"
  keys_point "$viewer"
  keys_press ctrl+w
  wait "$viewer_pid" || true
  rm -rf "$programs"
  exit 0
fi
build_dir="${1:-${repo}/build}"
[[ "$build_dir" = /* ]] || build_dir="${repo}/${build_dir}"

if [[ ! -f "${build_dir}/CMakeCache.txt" ]]; then
  echo "no build in ${build_dir}: run scripts/build.sh first, or name the build folder" >&2
  exit 2
fi
cmake --build "$build_dir" --target veltrane-form1-preview veltrane_view >/dev/null
preview="${build_dir}/bin/veltrane-form1-preview"
viewer="${build_dir}/bin/veltrane-view"

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The run happens in a scratch folder: no veltrane.cfg is read (start-up
# defaults), the output file lands there, and the report shows short paths.
ln -s "${repo}/examples" "${work}/examples"

platform_env=(QT_QPA_PLATFORM=offscreen)
if command -v Xvfb >/dev/null; then
  for number in $(seq 90 120); do
    [[ -e "/tmp/.X${number}-lock" || -e "/tmp/.X11-unix/X${number}" ]] && continue
    Xvfb ":${number}" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [[ -e "/tmp/.X11-unix/X${number}" ]] && break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      platform_env=(DISPLAY=":${number}" QT_QPA_PLATFORM=xcb)
      break
    fi
    xvfb_pid=""
  done
fi

# draw FILE [ARGUMENT...]: the window after the run, or what the arguments
# open over it, into docs/FILE.
draw() {
  local file="$1"
  shift
  (cd "$work" && env "${platform_env[@]}" LC_ALL=C.UTF-8 "$preview" \
    --place1 examples/old/ --place2 examples/new/ --output Def1.txt --sub \
    --run "$@" --grab "${docs}/${file}" 2>/dev/null)
  echo "wrote docs/${file}"
}
mkdir -p "$docs"
draw screenshot.png
draw screenshot-full.png --level 2.7
draw screenshot-config.png --dialog Form5
draw screenshot-copy.png --dialog Form2
draw screenshot-delete-same.png --dialog Form3
draw screenshot-delete-non-exist.png --dialog Form4
# The viewer on the output file the last run left there.
(cd "$work" && env "${platform_env[@]}" LC_ALL=C.UTF-8 "$viewer" --grab="${docs}/screenshot-viewer.png" Def1.txt \
  2>/dev/null)
echo "wrote docs/screenshot-viewer.png"
