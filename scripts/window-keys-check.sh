#!/usr/bin/env bash
# Runs the real window program of a Windows build (bin/veltrane.exe) under
# Wine on a virtual X display, driven by key presses as a user would: from a
# first start without veltrane.cfg (error box, configuration dialog, Save)
# to one run of examples\old\ against examples\new\ (with "Sub Folder" where
# the edition shows it) into the default output file, then Exit. The Linux
# window program (bin/veltrane of a Linux build) is driven by the same keys
# on the same display, and the results must agree:
#   - the Windows report box, copied out through the clipboard, is the Linux
#     one with every "/" written "\";
#   - the Windows output file is the Linux one, the paths in its record heads
#     read with "/";
#   - the Linux window gives what veltrane-cli gives for the same run, so the
#     keys reached the controls they were meant for;
#   - the veltrane.cfg that the configuration dialog's Save wrote is the
#     Linux one apart from the drive (C:\ there) and the viewer.
# Any difference, and any step whose window or text does not come, ends the
# script with status 1 and says which (a picture of the screen is left in
# WINDOWS_BUILD_DIR/window-keys/ then); a missing build, status 2.
#
#   scripts/window-keys-check.sh WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]
#
# LINUX_BUILD_DIR defaults to build (scripts/build.sh). The Qt DLLs and
# plugins are copied beside veltrane.exe from the Qt for Windows prefix
# (scripts/build-qt-windows.sh) when they are not there yet. Wine runs in a
# prefix of its own, WINDOWS_BUILD_DIR/wine-keys, its server stopped at the end.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/window-keys.bash
source "${repo}/scripts/window-keys.bash"

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: scripts/window-keys-check.sh WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]" >&2
  exit 2
fi
windows_build="$(cd "$1" 2>/dev/null && pwd)" || { echo "window keys: no folder $1" >&2; exit 2; }
linux_build="${2:-${repo}/build}"
linux_build="$(cd "$linux_build" 2>/dev/null && pwd)" || { echo "window keys: no Linux build folder ${2:-build}" >&2; exit 2; }
for program in "${windows_build}/bin/veltrane.exe" "${linux_build}/bin/veltrane" "${linux_build}/bin/veltrane-cli"; do
  if [[ ! -x "$program" && ! -f "$program" ]]; then
    echo "window keys: ${program} is missing: build it first (scripts/test-windows.sh, scripts/build.sh)" >&2
    exit 2
  fi
done
level=$(keys_feature_level "$windows_build")
if [[ "$level" != "$(keys_feature_level "$linux_build")" ]]; then
  echo "window keys: the two builds are of different editions (feature levels ${level} and" \
    "$(keys_feature_level "$linux_build")): set VELTRANE_VERSION_TEXT alike" >&2
  exit 2
fi

keys_install_tools wine wine64

keys_results="${windows_build}/window-keys"
rm -rf "$keys_results"
mkdir -p "$keys_results"

trap 'keys_stop_wine; keys_stop_display' EXIT
keys_start_display 1024x768
keys_start_wine "$windows_build"

echo "Linux: the window driven by keys"
linux="${keys_results}/linux"
keys_scratch "$linux"
mkdir -p "${linux}/home"
(cd "$linux" && exec env -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR -u QT_FONT_DPI QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  HOME="${linux}/home" XDG_CONFIG_HOME="${linux}/config" XDG_CACHE_HOME="${linux}/cache" \
  XDG_DATA_HOME="${linux}/data" "${linux_build}/bin/veltrane" >"${keys_results}/linux.log" 2>&1) &
pid=$!
keys_watch_pid=$pid
keys_compare_run "$level" examples/old/ examples/new/ "${linux}/home/Def1.txt"
linux_report="$keys_report"
keys_exit "$pid"
wait "$pid" || keys_fail "the Linux program ended with status $? (see ${keys_results}/linux.log)"
[[ -f "${linux}/home/Def1.txt" ]] || keys_fail "the Linux run wrote no ${linux}/home/Def1.txt"
printf '%s\n' "$linux_report" >"${keys_results}/linux-report.txt"
cp "${linux}/home/Def1.txt" "${keys_results}/linux-Def1.txt"

echo "Windows: veltrane.exe under Wine driven by the same keys"
keys_start_windows_program "${windows_build}/bin" "${keys_results}/windows" "${keys_results}/windows.log"
pid=$keys_pid
keys_compare_run "$level" "examples\\old\\" "examples\\new\\" "C:\\Def1.txt"
windows_report="$keys_report"
keys_exit "$pid"
wait "$pid" || keys_fail "veltrane.exe ended with status $? (see ${keys_results}/windows.log)"
windows_output="${WINEPREFIX}/drive_c/Def1.txt"
[[ -f "$windows_output" ]] || keys_fail "the Windows run wrote no C:\\Def1.txt (${windows_output})"
printf '%s\n' "$windows_report" >"${keys_results}/windows-report.txt"
cp "$windows_output" "${keys_results}/windows-Def1.txt"

echo "Comparing"
# differ WHAT EXPECTED_FILE GOT_FILE
failed=0
differ() {
  if ! diff -u --label "$2" --label "$3" "${keys_results}/$2" "${keys_results}/$3"; then
    echo "window keys: $1" >&2
    failed=1
  fi
}
sub=()
keys_level_at_least "$level" 1.1 && sub=(--sub)
(cd "$linux" && "${linux_build}/bin/veltrane-cli" "${sub[@]}" --output cli-Def1.txt examples/old/ examples/new/ \
  >"${keys_results}/cli-report.txt" 2>/dev/null) || true
cp "${linux}/cli-Def1.txt" "${keys_results}/cli-Def1.txt"
differ "the Linux window's report is not veltrane-cli's for the same run" cli-report.txt linux-report.txt
differ "the Linux window's output file is not veltrane-cli's for the same run" cli-Def1.txt linux-Def1.txt
tr / "\\\\" <"${keys_results}/linux-report.txt" >"${keys_results}/linux-report-as-windows.txt"
differ "the Windows report is not the Linux one with \\ separators" linux-report-as-windows.txt windows-report.txt
sed -E '/^(=== |--- |\+\+\+ )/ s#\\#/#g' "${keys_results}/windows-Def1.txt" >"${keys_results}/windows-Def1-as-linux.txt"
differ "the Windows output file is not the Linux one (record heads read with /)" linux-Def1.txt windows-Def1-as-linux.txt
# What the configuration dialog's Save wrote: one file on both systems
# (CR LF lines included) apart from the drive (C:\ against the home folder)
# and the viewer (each system's own).
for system in linux windows; do
  [[ -f "${keys_results}/${system}/veltrane.cfg" ]] || keys_fail "Save wrote no veltrane.cfg on ${system}"
  sed '2d;4d' "${keys_results}/${system}/veltrane.cfg" >"${keys_results}/${system}-cfg-without-drive-and-viewer.txt"
done
differ "the Windows veltrane.cfg is not the Linux one apart from the drive and the viewer" \
  linux-cfg-without-drive-and-viewer.txt windows-cfg-without-drive-and-viewer.txt
if [[ "$(sed -n 2p "${keys_results}/windows/veltrane.cfg")" != $'C:\\\r' ]]; then
  echo "window keys: the Windows veltrane.cfg names the drive [$(sed -n 2p "${keys_results}/windows/veltrane.cfg" | tr -d '\r')], not C:\\" >&2
  failed=1
fi
if [[ $failed -ne 0 ]]; then
  echo "window keys: the Windows window differs from the Linux one (files in ${keys_results})" >&2
  exit 1
fi
echo "window keys: veltrane.exe under Wine gave the Linux report with \\ separators and the same output file" \
  "($(head -n 1 "${keys_results}/windows-report.txt"))"
