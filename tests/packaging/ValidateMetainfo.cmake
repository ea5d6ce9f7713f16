# The AppStream description passes appstreamcli's validation (errors and
# warnings fail it), launches the menu entry that is installed beside it and
# names the licence of LICENSE.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

file(READ "${METAINFO_FILE}" metainfo)
get_filename_component(desktop_id "${DESKTOP_FILE}" NAME)
if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${desktop_id}</launchable>")
  message(FATAL_ERROR "${METAINFO_FILE} does not launch ${desktop_id}")
endif()
# The licence it names is the one in LICENSE.
file(STRINGS "${LICENSE_FILE}" licence_title LIMIT_COUNT 1)
if(NOT licence_title STREQUAL "MIT License" OR NOT metainfo MATCHES "<project_license>MIT</project_license>")
  message(FATAL_ERROR "${METAINFO_FILE} names another licence than ${LICENSE_FILE} (${licence_title})")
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
