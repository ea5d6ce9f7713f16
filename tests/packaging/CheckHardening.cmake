# The packaged programs and library are hardened as Debian's own are.
#
# hardening-check on each ELF file of the packages: PIE, stack protector, full
# RELRO and immediate binding must be found. Two of its findings depend on more
# than this build: "Fortify Source functions" can only be found where the code
# calls a libc function on a buffer of known size (the window program has no
# such call), and "Control flow integrity" only where the C library's start
# files carry the CET marking too (Debian 12's do not). So the compile commands
# are checked besides: every one carries the flags of dpkg-buildflags.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

if(NOT HARDENING)
  skip_test("configured with VELTRANE_HARDENING=OFF")
endif()
require_program(HARDENING_CHECK hardening-check devscripts)
require_program(DPKG_DEB dpkg-deb dpkg)
find_built_packages(${DEBS})
fresh_folder(${SCRATCH})

# Every compile command has the flags.
set(wanted -fstack-protector-strong -Wformat -Werror=format-security)
if(BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  list(APPEND wanted -D_FORTIFY_SOURCE=2)
endif()
file(READ ${BUILD_DIR}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${commands}" ${index} command)
  string(JSON source GET "${commands}" ${index} file)
  foreach(flag ${wanted})
    string(FIND " ${command} " " ${flag} " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${source} is compiled without ${flag}:\n${command}")
    endif()
  endforeach()
endforeach()
message("${count} compile commands carry ${wanted}")

# Does the C library's start file carry the CET marking that a program needs to have it?
execute_process(COMMAND ${C_COMPILER} -print-file-name=crt1.o OUTPUT_VARIABLE crt1 OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(READELF readelf)
set(cet_possible FALSE)
if(READELF AND EXISTS "${crt1}")
  execute_process(COMMAND ${READELF} --notes ${crt1} OUTPUT_VARIABLE notes ERROR_QUIET)
  if(notes MATCHES "x86 feature: [^\n]*IBT")
    set(cet_possible TRUE)
  endif()
endif()

set(root ${SCRATCH}/root)
set(elf_files bin/veltrane-cli ${LIBDIR}/libveltrane.so.${VERSION})
if(WITH_APP)
  list(APPEND elf_files bin/veltrane)
endif()
foreach(deb IN LISTS debs)
  run_checked(unpack ${DPKG_DEB} --extract ${deb} ${root})
endforeach()
set(failures "")
foreach(file ${elf_files})
  execute_process(COMMAND ${HARDENING_CHECK} --verbose ${root}/usr/${file} OUTPUT_VARIABLE report ERROR_VARIABLE report)
  message("${report}")
  string(REGEX MATCHALL "\n [A-Z][^:\n]+: [^\n]+" findings "${report}")
  foreach(finding IN LISTS findings)
    string(STRIP "${finding}" finding)
    if(finding MATCHES ": (yes|unknown)"
       OR finding MATCHES "^Position Independent Executable: no, regular shared library"
       OR finding MATCHES "^Fortify Source functions: no, only unprotected functions found"
       OR (finding MATCHES "^Control flow integrity: no" AND NOT cet_possible))
      continue()
    endif()
    list(APPEND failures "${file}: ${finding}")
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "not hardened:\n${failures}")
endif()
