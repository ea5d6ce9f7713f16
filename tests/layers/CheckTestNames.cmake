cmake_minimum_required(VERSION 3.25)
# Checks that every test of the build is named so a person can say it and run
# it again by that name: it begins with its folder ("engine.", "ui." ...), a
# table's row has a name of its own (not "/3"), and no parameter is dumped
# into the name ("GetParam() = ..." or "N-byte object <...>", which hold heap
# addresses and change from one listing to the next).
# Run as: cmake -DBUILD_DIR=<build folder> -DCTEST=<ctest> -P CheckTestNames.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} -N OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed")
endif()
set(folders app cli compare engine forms layers packaging records reliability settings text ui viewer)
list(JOIN folders "|" folder_pattern)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" tests "${listing}")
set(bad "")
foreach(line IN LISTS tests)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  if(NOT name MATCHES "^(${folder_pattern})\\." OR name MATCHES "/[0-9]+$" OR name MATCHES "GetParam|byte object")
    string(APPEND bad "  ${name}\n")
  endif()
endforeach()
list(LENGTH tests count)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed")
endif()
if(NOT bad STREQUAL "")
  message(FATAL_ERROR "Tests without a readable name of their folder:\n${bad}")
endif()
