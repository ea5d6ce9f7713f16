# Checks the installed packages below ROOT ("/" after a real install, else a
# scratch root they were unpacked into): the installed veltrane-cli compares
# the example folders as the build's own does, the window program finds every
# library it needs, and the find_package(Veltrane) consumer builds against the
# installed development package and runs. Run by InstallDebianPackages.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

string(REGEX REPLACE "/$" "" prefix "${ROOT}")
set(usr ${prefix}/usr)
set(clean_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH LC_ALL=C.UTF-8)
fresh_folder(${WORK})

# Both programs compare a copy of the examples, each from a folder of its own
# that holds nothing else, so that their reports can be compared line by line.
foreach(side installed build)
  file(COPY ${EXAMPLES}/old ${EXAMPLES}/new DESTINATION ${WORK}/${side})
endforeach()
set(installed_cli ${usr}/bin/veltrane-cli)
set(build_cli ${CLI})
foreach(side installed build)
  execute_process(COMMAND ${clean_env} ${${side}_cli} --sub --output ${WORK}/${side}/details.txt old/ new/
                  WORKING_DIRECTORY ${WORK}/${side} RESULT_VARIABLE rc_${side} OUTPUT_VARIABLE report_${side}
                  ERROR_VARIABLE counts_${side})
endforeach()
message("installed veltrane-cli on the examples (exit ${rc_installed}):\n${report_installed}${counts_installed}")
if(NOT rc_installed EQUAL 1 OR NOT report_installed MATCHES "\nDifferent <old/data.csv> and <new/data.csv>\n")
  message(FATAL_ERROR "the installed veltrane-cli compared the examples wrongly")
endif()
if(NOT rc_installed EQUAL rc_build OR NOT report_installed STREQUAL report_build
   OR NOT counts_installed STREQUAL counts_build)
  message(FATAL_ERROR "the build's veltrane-cli reports otherwise (exit ${rc_build}):\n${report_build}${counts_build}")
endif()
file(READ ${WORK}/installed/details.txt details_installed)
file(READ ${WORK}/build/details.txt details_build)
if(details_installed STREQUAL "" OR NOT details_installed STREQUAL details_build)
  message(FATAL_ERROR "the installed veltrane-cli wrote other details than the build's:\n${details_installed}")
endif()

# Every library the programs need is found (the packages' dependencies are
# installed), libveltrane from the installed package.
find_program(LDD ldd)
if(LDD)
  set(programs veltrane-cli)
  if(WITH_APP)
    list(APPEND programs veltrane)
  endif()
  file(REAL_PATH ${usr} real_usr)
  foreach(program ${programs})
    run_checked(ldd ${clean_env} ${LDD} ${usr}/bin/${program})
    if(ldd_OUTPUT MATCHES "not found")
      message(FATAL_ERROR "${program} lacks a library:\n${ldd_OUTPUT}")
    endif()
    if(NOT ldd_OUTPUT MATCHES "libveltrane\\.so\\.${SOVERSION} => (${usr}|${real_usr})/(bin/\\.\\./)?${LIBDIR}/")
      message(FATAL_ERROR "${program} does not load the installed libveltrane:\n${ldd_OUTPUT}")
    endif()
  endforeach()
endif()

# After a real install the loader's cache knows the library (the ldconfig
# trigger ran) and man finds the manual page.
if(prefix STREQUAL "")
  find_program(LDCONFIG ldconfig PATHS /sbin /usr/sbin)
  if(LDCONFIG)
    run_checked(cache ${LDCONFIG} -p)
    # /lib is /usr/lib on Debian 12; ldconfig may name either.
    if(NOT cache_OUTPUT MATCHES "\tlibveltrane\\.so\\.${SOVERSION} \\([^)\n]*\\) => (/usr)?/${LIBDIR}/libveltrane\\.so\\.${SOVERSION}\n")
      string(REGEX MATCHALL "[^\n]*libveltrane[^\n]*" named "${cache_OUTPUT}")
      message(FATAL_ERROR "the loader's cache does not know the installed library; it names: ${named}")
    endif()
  endif()
  find_program(MAN man)
  if(MAN)
    run_checked(where ${MAN} -w veltrane-cli)
    if(NOT where_OUTPUT STREQUAL "/usr/share/man/man1/veltrane-cli.1.gz\n")
      message(FATAL_ERROR "man -w veltrane-cli gives ${where_OUTPUT}")
    endif()
  endif()
endif()

# A program of another project builds against the development package alone
# and runs with the installed library.
set(consumer_build ${WORK}/consumer-build)
file(MAKE_DIRECTORY ${WORK}/consumer-run)
run_checked(configure ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer_build} -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${usr}
            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
            -DEXPECTED_VERSION=${VERSION} -DEXPECTED_PREFIX=${usr})
run_checked(build ${CMAKE_COMMAND} --build ${consumer_build})
run_checked(run ${clean_env} ${consumer_build}/consumer ${WORK}/consumer-run)
message("consumer built against ${usr}: ${run_OUTPUT}")
