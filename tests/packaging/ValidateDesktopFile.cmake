# The menu entry passes desktop-file-validate with no error and no warning
# (hints are advice only) and names the program and icon the install puts in place.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

# WANTED: the lines to find, separated by "|" (default: the window program's);
# every entry has the categories below.
file(READ "${DESKTOP_FILE}" content)
set(content "\n${content}")
if(DEFINED WANTED)
  string(REPLACE "|" ";" wanted_lines "${WANTED}")
else()
  set(wanted_lines "Type=Application" "Name=Veltrane" "Exec=veltrane %F" "Icon=org.veltrane.Veltrane" "Terminal=false")
endif()
foreach(wanted IN LISTS wanted_lines ITEMS "Categories=Development\;Utility\;")
  string(REPLACE "\\;" ";" wanted "${wanted}")
  string(FIND "${content}" "\n${wanted}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${DESKTOP_FILE}: no line ${wanted}")
  endif()
endforeach()

find_program(VALIDATOR desktop-file-validate)
if(NOT VALIDATOR)
  skip_test("desktop-file-validate is not installed (package desktop-file-utils)")
endif()
execute_process(COMMAND ${VALIDATOR} "${DESKTOP_FILE}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR out MATCHES "(error|warning):")
  message(FATAL_ERROR "desktop-file-validate rejects ${DESKTOP_FILE}")
endif()
