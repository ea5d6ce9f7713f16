# lintian on the three Debian packages that packaging.deb_build made: no error
# and no warning. initial-upload-closes-no-bugs aside: a first upload closes
# the archive's request-for-package bug, which only the archive can name.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

require_program(LINTIAN lintian lintian)
find_built_packages(${DEBS})
execute_process(COMMAND ${LINTIAN} --allow-root --display-info --suppress-tags initial-upload-closes-no-bugs
                        --fail-on error,warning ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds errors or warnings (exit ${rc})")
endif()
