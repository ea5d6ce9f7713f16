# Helpers shared by the packaging test scripts.
cmake_minimum_required(VERSION 3.25)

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

# Finds a program or ends the test as skipped, naming the package that has it.
macro(require_program var name package)
  find_program(${var} ${name})
  if(NOT ${var})
    skip_test("${name} is not installed (package ${package})")
  endif()
endmacro()

# The machine-wide lock of the tests that build or install the Debian
# packages: two runs (of one build folder or of two) never install at the same
# time, and no package is built while another run has its packages installed,
# which dpkg-shlibdeps would see. Held until the script ends. A lock file made
# by another user cannot be taken; a test that only builds goes on without it
# (OPTIONAL), one that installs fails.
set(VELTRANE_PACKAGING_LOCK /tmp/veltrane-packaging-tests.lock)
macro(take_packaging_lock)
  file(LOCK ${VELTRANE_PACKAGING_LOCK} GUARD PROCESS TIMEOUT 420 RESULT_VARIABLE lock_result)
  if(NOT lock_result EQUAL 0 AND NOT "${ARGV0}" STREQUAL "OPTIONAL")
    message(FATAL_ERROR "cannot take ${VELTRANE_PACKAGING_LOCK} (another packaging test may hold it): ${lock_result}")
  endif()
endmacro()

# The .deb files that packaging.deb_build left in DEBS, by package name:
# sets deb_veltrane, deb_libveltrane1, deb_libveltrane-dev and debs (all three).
function(find_built_packages folder)
  set(all "")
  foreach(package veltrane ${LIBRARY_PACKAGE} libveltrane-dev)
    file(GLOB found ${folder}/${package}_*.deb)
    list(LENGTH found count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${folder} holds ${count} packages ${package}_*.deb: ${found}"
                          " (packaging.deb_build makes them)")
    endif()
    set(deb_${package} ${found} PARENT_SCOPE)
    list(APPEND all ${found})
  endforeach()
  set(debs ${all} PARENT_SCOPE)
endfunction()
