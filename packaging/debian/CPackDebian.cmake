# The Debian packages, made by `cpack -G DEB` in the build folder:
#
#   veltrane         the Runtime component: the programs and their files
#   libveltrane1     the Library component: libveltrane.so.1, with the shlibs
#                    and symbols files that give packages built against it
#                    the right dependency, and the ldconfig trigger
#   libveltrane-dev  the Development component: header, libveltrane.so link,
#                    CMake package files
#
# Each package carries its copyright file and changelog in
# /usr/share/doc/<package>/, installed here with the package's component.
set(VELTRANE_DEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELTRANE_DEB_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging/debian)
set(VELTRANE_LIBRARY_PACKAGE libveltrane${PROJECT_VERSION_MAJOR})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SOURCE veltrane)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies between the packages name the exact version (CPack makes
# "libveltrane1 (= 1.0.0-1)" from the component dependencies); dpkg-shlibdeps
# adds those on Qt 6, libstdc++ and libc.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in the staging folder of one component at a time and
# must find libveltrane.so.1 in that of the Library component beside it; the
# library has no package yet, so it adds nothing to Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../Library${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(VELTRANE_DEB_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME veltrane)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# The default viewer of the output file is xdg-open; the windows ask for a
# gothic face that IPA P Gothic stands in for.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "compare two files, or two folders pair by pair
Veltrane compares two files, or two folders of files pair by pair, and tells
which are the same, which differ and which are missing on one side. It writes a
unified diff (or a byte listing for binary files) of every pair into one output
file, and helps clean up afterwards: it deletes duplicates, or gathers the
changed files into one folder.

This package holds the window program veltrane and the command line
veltrane-cli.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${VELTRANE_LIBRARY_PACKAGE})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "file comparison engine of Veltrane
The engine compares one pair of files, as text lines or byte for byte, and
appends an account of the pair (a unified diff or a byte listing) to an output
file. Its plain C interface serves the Veltrane programs and any other program.

This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libveltrane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "file comparison engine of Veltrane - development files
The engine compares one pair of files, as text lines or byte for byte, and
appends an account of the pair (a unified diff or a byte listing) to an output
file.

This package holds what building a program against the engine needs: the C
header veltrane/engine.h, the link libveltrane.so and the CMake package, found
with find_package(Veltrane).")

# The library's control files. The shlibs and symbols files give the minimal
# version a program built against the library needs; symbols lists every
# exported name and is checked against the library by the packaging test.
# CPack's own shlibs file is not used: it would name the Debian revision.
configure_file(${VELTRANE_DEB_DIR}/shlibs.in ${VELTRANE_DEB_BUILD_DIR}/shlibs @ONLY)
configure_file(${VELTRANE_DEB_DIR}/symbols.in ${VELTRANE_DEB_BUILD_DIR}/symbols @ONLY)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${VELTRANE_DEB_BUILD_DIR}/shlibs ${VELTRANE_DEB_BUILD_DIR}/symbols ${VELTRANE_DEB_DIR}/triggers)
# CPack adds maintainer scripts calling ldconfig to any package with a library
# below /usr/lib; the trigger above does that job, so they are taken out again.
set(CPACK_POST_BUILD_SCRIPTS ${VELTRANE_DEB_DIR}/DropLdconfigScripts.cmake)

# The copyright file in the machine-readable format, its licence text taken
# from LICENSE (what follows the line "Copyright (c) <year> <holder>") so that
# the two cannot differ.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE veltrane_license_lines)
unset(VELTRANE_COPYRIGHT)
set(VELTRANE_LICENSE_TEXT "")
foreach(line IN LISTS veltrane_license_lines)
  if(NOT DEFINED VELTRANE_COPYRIGHT)
    if(line MATCHES "^Copyright \\(c\\) (.+)$")
      set(VELTRANE_COPYRIGHT "${CMAKE_MATCH_1}")
    endif()
  elseif(line STREQUAL "")
    string(APPEND VELTRANE_LICENSE_TEXT " .\n")
  else()
    string(APPEND VELTRANE_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
if(NOT DEFINED VELTRANE_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <year> <holder>\"")
endif()
string(REGEX REPLACE "^ \\.\n(.*)\n$" "\\1" VELTRANE_LICENSE_TEXT "${VELTRANE_LICENSE_TEXT}")
configure_file(${VELTRANE_DEB_DIR}/copyright.in ${VELTRANE_DEB_BUILD_DIR}/copyright @ONLY)

# Debian keeps a package's history in /usr/share/doc/<package>/changelog.Debian.gz,
# compressed reproducibly (-n: no name or time stamp).
configure_file(${VELTRANE_DEB_DIR}/changelog.in ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian @ONLY)
set(veltrane_doc_files ${VELTRANE_DEB_BUILD_DIR}/copyright)
if(VELTRANE_GZIP)
  add_custom_command(OUTPUT ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian.gz
    COMMAND ${VELTRANE_GZIP} -9 -n -c ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian
            > ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian.gz
    DEPENDS ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian)
  add_custom_target(veltrane_debian_changelog ALL DEPENDS ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian.gz)
  list(APPEND veltrane_doc_files ${VELTRANE_DEB_BUILD_DIR}/changelog.Debian.gz)
endif()
foreach(component Runtime Library Development)
  string(TOUPPER ${component} upper)
  install(FILES ${veltrane_doc_files}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()
