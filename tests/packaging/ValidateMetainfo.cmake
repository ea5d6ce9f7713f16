# The AppStream description passes appstreamcli's validation (errors and
# warnings fail it) and launches the menu entry that is installed beside it.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

file(READ "${METAINFO_FILE}" metainfo)
get_filename_component(desktop_id "${DESKTOP_FILE}" NAME)
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${desktop_id}</launchable>")
  message(FATAL_ERROR "${METAINFO_FILE} does not launch ${desktop_id}")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(NOT APPSTREAMCLI)
  skip_test("appstreamcli is not installed (package appstream)")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --explain "${METAINFO_FILE}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli rejects ${METAINFO_FILE}")
endif()
