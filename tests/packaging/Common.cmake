# Helpers shared by the packaging test scripts.

# Ends the test as skipped (the tests match "SKIPPED:").
macro(skip_test why)
  message("SKIPPED: ${why}")
  return()
endmacro()

# Runs a command; fails the test, showing its output, unless it exits with 0.
# The output lands in <prefix>_OUTPUT and <prefix>_ERROR.
function(run_checked prefix)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "command failed (${rc}): ${shown}\n--- stdout\n${out}\n--- stderr\n${err}")
  endif()
  set(${prefix}_OUTPUT "${out}" PARENT_SCOPE)
  set(${prefix}_ERROR "${err}" PARENT_SCOPE)
endfunction()

function(fresh_folder path)
  file(REMOVE_RECURSE "${path}")
  file(MAKE_DIRECTORY "${path}")
endfunction()
