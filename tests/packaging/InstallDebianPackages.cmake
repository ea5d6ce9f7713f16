# Installs the three Debian packages that packaging.deb_build made, checks the
# installed files with CheckInstalledFiles.cmake, and removes them again.
#
# A real install with dpkg when that is possible and safe: run as root, none
# of the three packages installed already, and VELTRANE_TEST_NO_SYSTEM_INSTALL
# not set. Programs of other build folders are not disturbed meanwhile: they
# load the engine of their own folder through their RPATH. The machine-wide
# packaging lock keeps a second run out until the packages are gone; a run
# killed in between leaves a note beside the lock, and the next run removes
# what it installed. Otherwise the packages are unpacked into a scratch root
# with dpkg-deb -x and checked there.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

require_program(DPKG_DEB dpkg-deb dpkg)
find_built_packages(${DEBS})
fresh_folder(${SCRATCH})
set(packages veltrane libveltrane-dev ${LIBRARY_PACKAGE})
set(left_note ${VELTRANE_PACKAGING_LOCK}.installed)

# Runs dpkg with the arguments given, waiting while another dpkg or apt holds
# the package database (another job installing on this machine).
function(run_dpkg)
  foreach(attempt RANGE 60)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C DEBIAN_FRONTEND=noninteractive ${DPKG} ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc EQUAL 0 OR NOT err MATCHES "lock")
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 5)
  endforeach()
  set(dpkg_rc ${rc} PARENT_SCOPE)
  set(dpkg_output "${out}${err}" PARENT_SCOPE)
endfunction()

# Which of the three packages dpkg knows as installed (in any state short of removed).
function(installed_packages var)
  execute_process(COMMAND ${DPKG_QUERY} --show "--showformat=\${Package} \${db:Status-Status}\n" ${packages}
                  OUTPUT_VARIABLE out ERROR_QUIET)
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
  set(found "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES " (not-installed|config-files)$")
      string(REGEX REPLACE " .*" "" name "${line}")
      list(APPEND found ${name})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

set(mode scratch)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(DPKG dpkg)
find_program(DPKG_QUERY dpkg-query)
if(NOT uid STREQUAL "0")
  message("NOTE: not run as root: the packages are unpacked into a scratch root")
elseif(NOT DPKG OR NOT DPKG_QUERY)
  message("NOTE: dpkg is not installed: the packages are unpacked into a scratch root")
elseif(NOT "$ENV{VELTRANE_TEST_NO_SYSTEM_INSTALL}" STREQUAL "")
  message("NOTE: VELTRANE_TEST_NO_SYSTEM_INSTALL is set: the packages are unpacked into a scratch root")
else()
  take_packaging_lock()
  if(EXISTS ${left_note})
    message("NOTE: removing the packages an interrupted earlier run installed")
    run_dpkg(--purge ${packages})
    file(REMOVE ${left_note})
  endif()
  installed_packages(present)
  # A file of the packages that is already there (a `cmake --install` into
  # /usr, say) would be overwritten by dpkg and then removed with the packages.
  set(in_the_way "")
  foreach(deb IN LISTS debs)
    run_checked(list ${DPKG_DEB} --contents ${deb})
    string(REGEX MATCHALL "\n[-l][^\n]* \\./[^\n]+" entries "\n${list_OUTPUT}")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^.* \\./" "/" path "${entry}")
      string(REGEX REPLACE " -> .*$" "" path "${path}")
      if(EXISTS ${path} OR IS_SYMLINK ${path})
        list(APPEND in_the_way ${path})
      endif()
    endforeach()
  endforeach()
  if(present OR in_the_way)
    list(JOIN present ", " present)
    list(JOIN in_the_way ", " in_the_way)
    message("NOTE: installed on this machine already (${present}${in_the_way}), left alone: "
            "the packages are unpacked into a scratch root")
  else()
    set(mode system)
  endif()
endif()

set(check ${CMAKE_COMMAND} -DBUILD_DIR=${BUILD_DIR} -DCLI=${CLI} -DEXAMPLES=${EXAMPLES} -DWORK=${SCRATCH}/work
    -DCONSUMER_SOURCE=${CONSUMER_SOURCE} -DGENERATOR=${GENERATOR} -DC_COMPILER=${C_COMPILER}
    -DLIBDIR=${LIBDIR} -DSOVERSION=${SOVERSION} -DVERSION=${VERSION} -DWITH_APP=${WITH_APP})
set(check_script -P ${CMAKE_CURRENT_LIST_DIR}/CheckInstalledFiles.cmake)

if(mode STREQUAL "scratch")
  set(root ${SCRATCH}/root)
  foreach(deb IN LISTS debs)
    run_checked(unpack ${DPKG_DEB} --extract ${deb} ${root})
  endforeach()
  run_checked(checks ${check} -DROOT=${root} ${check_script})
  message("${checks_OUTPUT}${checks_ERROR}")
  return()
endif()

file(WRITE ${left_note} "${packages}\n")
run_dpkg(--install ${debs})
set(install_rc ${dpkg_rc})
set(install_output "${dpkg_output}")
if(install_rc EQUAL 0)
  execute_process(COMMAND ${check} -DROOT=/ ${check_script} RESULT_VARIABLE checks_rc OUTPUT_VARIABLE checks_output
                  ERROR_VARIABLE checks_output)
endif()
run_dpkg(--purge ${packages})
set(purge_rc ${dpkg_rc})
set(purge_output "${dpkg_output}")
installed_packages(left)
if(NOT left)
  file(REMOVE ${left_note})
endif()

message("--- dpkg --install\n${install_output}")
if(NOT install_rc EQUAL 0)
  message(FATAL_ERROR "dpkg --install failed (${install_rc})")
endif()
message("--- checks of the installed files\n${checks_output}")
if(NOT checks_rc EQUAL 0)
  message(FATAL_ERROR "the installed packages failed their checks")
endif()
message("--- dpkg --purge\n${purge_output}")
if(NOT purge_rc EQUAL 0 OR left)
  message(FATAL_ERROR "dpkg --purge failed (${purge_rc}); still installed: ${left}")
endif()
foreach(path usr/bin/veltrane-cli usr/${LIBDIR}/libveltrane.so.${SOVERSION} usr/include/veltrane)
  if(EXISTS /${path} OR IS_SYMLINK /${path})
    message(FATAL_ERROR "/${path} is left after the packages were removed")
  endif()
endforeach()
find_program(LDCONFIG ldconfig PATHS /sbin /usr/sbin)
if(LDCONFIG)
  run_checked(cache ${LDCONFIG} -p)
  if(cache_OUTPUT MATCHES "libveltrane\\.so\\.${SOVERSION} ")
    message(FATAL_ERROR "the loader's cache still names libveltrane.so.${SOVERSION} after the removal")
  endif()
endif()
