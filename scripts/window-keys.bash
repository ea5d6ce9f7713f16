# shellcheck shell=bash disable=SC2034  # the keys_ results are read by the sourcing scripts
# Drives the real window program with key presses on a virtual X display:
# sourced by scripts/window-keys-check.sh and scripts/screenshot.sh.
#
# Plain Xvfb has no window manager, so nothing gives a window the focus: the
# pointer is moved over the window that is to take the keys (X sends them to
# the window under the pointer), every step waits for the window it expects,
# and every text typed is read back through the clipboard before going on.

# keys_fail MESSAGE: says what went wrong, keeps a picture of the screen
# beside the results (when ImageMagick is there), and ends the script.
keys_fail() {
  echo "window keys: $*" >&2
  if [[ -n "${keys_results:-}" ]] && command -v import >/dev/null; then
    import -display "$DISPLAY" -window root "${keys_results}/window-keys-failure.png" 2>/dev/null &&
      echo "window keys: the screen at that moment: ${keys_results}/window-keys-failure.png" >&2
  fi
  exit 1
}

# keys_install_tools [PACKAGE...]: installs what is missing of xdotool, xclip,
# Xvfb and the packages named.
keys_install_tools() {
  local missing=() p
  for p in xdotool xclip xvfb "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [[ ${#missing[@]} -gt 0 ]]; then
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# keys_start_display [SIZE]: starts Xvfb on a free display, SIZE (default
# 1024x768) pixels, and exports DISPLAY; keys_xvfb_pid names it for
# keys_stop_display.
keys_xvfb_pid=""
keys_start_display() {
  local number size="${1:-1024x768}"
  for number in $(seq 90 140); do
    [[ -e "/tmp/.X${number}-lock" || -e "/tmp/.X11-unix/X${number}" ]] && continue
    Xvfb ":${number}" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    keys_xvfb_pid=$!
    local _
    for _ in $(seq 50); do
      [[ -e "/tmp/.X11-unix/X${number}" ]] && break
      sleep 0.1
    done
    if kill -0 "$keys_xvfb_pid" 2>/dev/null; then
      export DISPLAY=":${number}"
      return 0
    fi
    keys_xvfb_pid=""
  done
  keys_fail "no virtual X display could be started"
}
keys_stop_display() {
  if [[ -n "$keys_xvfb_pid" ]]; then kill "$keys_xvfb_pid" 2>/dev/null || true; fi
  keys_xvfb_pid=""
}

# keys_start_wine WINDOWS_BUILD_DIR: makes the build's bin/veltrane.exe
# startable (the Qt DLLs and plugins copied beside it from the Qt for Windows
# prefix, where they are missing) and starts the server of a Wine prefix of
# its own, WINDOWS_BUILD_DIR/wine-keys (made on first use), for
# keys_stop_wine. Needs the display started.
keys_wine_started=""
keys_start_wine() {
  local bin="$1/bin" repo
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [[ ! -f "${bin}/Qt6Widgets.dll" || ! -f "${bin}/platforms/qwindows.dll" ]]; then
    local qt_prefix dll
    qt_prefix=$("${repo}/scripts/build-qt-windows.sh" | tail -n 1)
    mkdir -p "${bin}/platforms" "${bin}/styles"
    for dll in Qt6Core Qt6Gui Qt6Widgets; do cp -n "${qt_prefix}/bin/${dll}.dll" "${bin}/"; done
    cp -n "${qt_prefix}/plugins/platforms/qwindows.dll" "${bin}/platforms/"
    cp -n "${qt_prefix}/plugins/styles/qwindowsvistastyle.dll" "${bin}/styles/"
  fi
  export WINEPREFIX="$1/wine-keys"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # What Wine gives the desktop's trash stays in the build folder.
  export XDG_DATA_HOME="$1/wine-keys-data"
  if [[ ! -f "${WINEPREFIX}/system.reg" ]]; then
    echo "Creating the Wine prefix ${WINEPREFIX}"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  # Detached from every pipe, so that no caller waits for its end.
  wineserver --persistent </dev/null >/dev/null 2>&1
  keys_wine_started=1
  wineboot </dev/null >/dev/null 2>&1
  # Faces a Windows has and this Wine lacks, stood in for by like ones: Tahoma,
  # Wine's dialog face and so Qt's default font (else a math face with very
  # tall lines, which leaves the text of the small boxes unseen), and Courier
  # New, Qt's fixed face on Windows. "ＭＳ Ｐゴシック" is left to the program's
  # own substitutes.
  if ! grep -q '^"Courier New"="Liberation Mono"' "${WINEPREFIX}/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'DejaVu Sans' /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f >/dev/null 2>&1
  fi
  # What an earlier start remembered in the profile (the boxes' values, the
  # recent places) would change what the keys meet.
  rm -rf "${WINEPREFIX}"/drive_c/users/*/AppData/Roaming/veltrane "${WINEPREFIX}"/drive_c/users/*/AppData/Local/veltrane
}
keys_stop_wine() {
  if [[ -n "$keys_wine_started" ]]; then wineserver --kill >/dev/null 2>&1 || true; fi
  keys_wine_started=""
}

# keys_scratch DIR: a scratch folder with the examples in it (no veltrane.cfg:
# a first start; short paths in the report).
keys_scratch() {
  mkdir -p "$1"
  cp -r "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples" "$1/"
}

# keys_start_windows_program PROGRAM_DIR DIR LOG: starts PROGRAM_DIR's
# veltrane.exe under Wine (keys_start_wine first) in the scratch folder DIR,
# with no output file left at its default place C:\Def1.txt; keys_pid names
# the process (and keys_watch_pid).
keys_start_windows_program() {
  keys_scratch "$2"
  rm -f "${WINEPREFIX}/drive_c/Def1.txt"
  (cd "$2" && exec wine "$1/veltrane.exe" >"$3" 2>&1) &
  keys_pid=$!
  keys_watch_pid=$keys_pid
}

# The process of the program under the keys, when set: a wait for one of its
# windows ends at once when it has ended.
keys_watch_pid=""

# keys_wait_window PATTERN [SECONDS]: prints the id of the first shown window
# whose name matches the extended regular expression PATTERN, once there is one.
keys_wait_window() {
  local pattern="$1" seconds="${2:-20}" id _
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1) || true
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    if [[ -n "$keys_watch_pid" ]] && ! kill -0 "$keys_watch_pid" 2>/dev/null; then
      keys_fail "the program ended before a window named /$pattern/ appeared"
    fi
    sleep 0.1
  done
  keys_fail "no window named /$pattern/ appeared within ${seconds} s"
}

# keys_wait_gone PATTERN [SECONDS]: returns once no shown window matches.
keys_wait_gone() {
  local pattern="$1" seconds="${2:-20}" _
  for _ in $(seq $((seconds * 10))); do
    xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  keys_fail "the window named /$pattern/ was still there after ${seconds} s"
}

# keys_geometry ID: sets keys_x, keys_y, keys_width, keys_height.
keys_geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  keys_x=$X keys_y=$Y keys_width=$WIDTH keys_height=$HEIGHT
}

# keys_point ID [DX DY]: moves the pointer over the window (its middle, or
# DX, DY from its top left corner), so that it takes the keys.
keys_point() {
  keys_geometry "$1"
  local dx="${2:-$((keys_width / 2))}" dy="${3:-$((keys_height / 2))}"
  xdotool mousemove $((keys_x + dx)) $((keys_y + dy))
  sleep 0.2
}

# keys_click ID DX DY: one click of the first button there.
keys_click() {
  keys_point "$@"
  xdotool click 1
  sleep 0.2
}

keys_press() { xdotool key --delay 60 "$@"; }

# keys_copy: the focused box's whole text, as the program puts it on the
# clipboard (select all, copy), with CR taken out.
keys_copy() {
  keys_press ctrl+a ctrl+c
  sleep 0.2
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}

# keys_expect_text WHAT EXPECTED: the focused box must hold EXPECTED (read
# until it does, for a few seconds); WHAT names the box in the message.
keys_expect_text() {
  local what="$1" expected="$2" got="" _
  for _ in $(seq 15); do
    got=$(keys_copy)
    [[ "$got" == "$expected" ]] && return 0
    sleep 0.2
  done
  keys_fail "the ${what} box holds [${got}], not [${expected}]"
}

# keys_type_into WHAT TEXT: replaces the focused box's text with TEXT, typed
# key by key, and checks it.
keys_type_into() {
  keys_press ctrl+a
  xdotool type --delay 40 -- "$2"
  keys_expect_text "$1" "$2"
}

# keys_capture ID FILE: the window as the screen shows it, into FILE (PNG).
keys_capture() {
  keys_geometry "$1"
  local screen
  screen=$(mktemp --suffix=.png)
  import -display "$DISPLAY" -window root "$screen"
  convert "$screen" -crop "${keys_width}x${keys_height}+${keys_x}+${keys_y}" +repage "$2"
  rm -f "$screen"
}

# The main window's caption: " Veltrane" and blanks.
keys_main_window=' Veltrane +$'

# keys_feature_level BUILD_DIR: the feature level the build's version text
# gives (its characters 5 to 7), as the window reads it.
keys_feature_level() {
  local text
  text=$(sed -n 's/^VELTRANE_VERSION_TEXT:[A-Z]*=//p' "$1/CMakeCache.txt")
  [[ -n "$text" ]] || text="Ver 2.70"
  echo "${text:4:3}"
}

# keys_level_at_least LEVEL THRESHOLD
keys_level_at_least() { awk -v l="$1" -v t="$2" 'BEGIN { exit !(l + 0 >= t + 0) }'; }

# keys_compare_run LEVEL PLACE1 PLACE2 OUTPUT_BOX: from the program's start
# in a folder without veltrane.cfg to the end of one run: dismisses the
# error box, saves the configuration dialog's defaults, checks that the
# focus starts on "Output File" holding OUTPUT_BOX, types PLACE2 into
# "Compare File 2" and PLACE1 into "Compare File 1", sets "Sub Folder"
# where the edition shows it, presses "Compare", and reads the report box
# once the run's summary is on top. Sets keys_report (the report box's
# text, LF-ended), keys_main (the main window's id) and keys_row (how far
# the edition's extra row moves the lower controls down, in pixels).
keys_compare_run() {
  local level="$1" place1="$2" place2="$3" output_box="$4" id

  id=$(keys_wait_window '^GetConfig/Veltrane$' 90)
  keys_point "$id"
  keys_press Return
  keys_wait_gone '^GetConfig/Veltrane$'

  # The configuration dialog opens with the focus on Add: Remove, Save.
  id=$(keys_wait_window '^Veltrane - Config$')
  keys_point "$id"
  keys_press Tab Tab space
  id=$(keys_wait_window '^ Save/Veltrane$')
  keys_point "$id"
  keys_press Return
  keys_wait_gone '^ Save/Veltrane$'
  keys_wait_gone '^Veltrane - Config$'

  # The row of "New Files" and "Exclude", where the edition shows it, moves
  # the report box and the button row down.
  keys_row=0
  keys_level_at_least "$level" 2.6 && keys_row=22
  keys_main=$(keys_wait_window "$keys_main_window")
  keys_point "$keys_main"
  keys_expect_text "Output File" "$output_box"
  # The focus order runs from Output File up to Compare File 1.
  keys_press Tab
  keys_type_into "Compare File 2" "$place2"
  keys_press Tab
  keys_type_into "Compare File 1" "$place1"

  # On from Compare File 1, the window's focus order up to Compare, which
  # Sub Folder follows: each control with the feature level it shows from
  # (0: always); Tab passes over hidden ones.
  local -a order=(
    "Text2 (report box):0" "Check4(0) Ignore Case:1.5" "Check4(1) Ignore Space:1.7"
    "Check4(2) Ignore Comment:2.1" "Text3 (comment marker):2.1" "Combo1 File Type:0" "Command4 Exit:0"
    "Command5 Copy Difference:1.3" "Command3 Del Same:2.7" "Command2 Stop:0" "Command1 Compare:0"
  )
  local steps=() control
  for control in "${order[@]}"; do
    keys_level_at_least "$level" "${control##*:}" && steps+=(Tab)
  done
  if keys_level_at_least "$level" 1.1; then
    steps+=(Tab space shift+Tab)  # Sub Folder set, back to Compare
  fi
  keys_press "${steps[@]}" space

  # The report box, clicked into, its text copied until the summary heads it.
  local report="" _
  for _ in $(seq 60); do
    keys_click "$keys_main" 300 $((220 + keys_row))
    report=$(keys_copy)
    [[ "$report" == "Compare "* ]] && break
    sleep 0.5
  done
  [[ "$report" == "Compare "* ]] || keys_fail "the run's summary did not come to the report box: [${report}]"
  keys_report="$report"
}

# keys_exit PID: presses Exit and waits for the program to end.
keys_exit() {
  keys_click "$keys_main" 568 $((317 + keys_row))
  keys_watch_pid=""
  local _
  for _ in $(seq 150); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  keys_fail "the program was still running 15 s after Exit"
}
