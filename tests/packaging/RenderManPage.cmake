# A manual page renders without a single warning. Given the program (CLI), it
# also documents every option that the program's --help lists, so the two
# cannot drift apart, and the exit statuses.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

if(CLI)
  run_checked(help "${CLI}" --help)
  string(REGEX MATCHALL "\n  --[a-z-]+" help_options "${help_OUTPUT}")
  if(NOT help_options)
    message(FATAL_ERROR "veltrane-cli --help lists no options:\n${help_OUTPUT}")
  endif()
endif()

find_program(GROFF groff)
find_program(MAN man)
if(NOT GROFF AND NOT MAN)
  skip_test("neither groff nor man is installed")
endif()
if(MAN)
  set(render ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=
              ${MAN} --warnings=w,all -l "${MAN_PAGE}")
else()
  set(render ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${GROFF} -man -Tutf8 -ww -b "${MAN_PAGE}")
endif()
run_checked(man ${render})
if(NOT man_ERROR STREQUAL "")
  message(FATAL_ERROR "rendering ${MAN_PAGE} warns:\n${man_ERROR}")
endif()
if(NOT man_OUTPUT MATCHES "EXIT STATUS")
  message(FATAL_ERROR "rendered page has no EXIT STATUS section:\n${man_OUTPUT}")
endif()

# The rendered text joins hyphens as plain "-"; man may hyphenate long words,
# so compare against the page with line-end hyphenation undone.
string(REGEX REPLACE "[-‐]\n *" "" rendered "${man_OUTPUT}")
foreach(option ${help_options})
  string(STRIP "${option}" option)
  if(NOT rendered MATCHES "(^|[^a-z-])${option}([^a-z-]|$)")
    message(FATAL_ERROR "the manual page does not document ${option}")
  endif()
endforeach()
if(NOT CLI)
  return()
endif()
foreach(status 0 1 2 130)
  if(NOT rendered MATCHES "\n       ${status} ")
    message(FATAL_ERROR "the manual page does not document exit status ${status}")
  endif()
endforeach()
