# The three Debian packages that packaging.deb_build made, from the inside:
# control fields and control files, which package holds what (together exactly
# what `cmake --install` installs), the symbols file against the library's
# exported names and against dpkg-shlibdeps, and the unpacked programs
# running from a scratch root with their RPATH.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

require_program(DPKG_DEB dpkg-deb dpkg)
require_program(DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev)
find_built_packages(${DEBS})
fresh_folder(${SCRATCH})
set(deb_version ${VERSION}-1)
set(lib ${LIBRARY_PACKAGE})

# Control fields: each row is "package" "pattern the fields must match".
set(field_rows
  veltrane "Package: veltrane\n"
  veltrane "Section: utils\n"
  veltrane "Depends: [^\n]*${lib} \\(= ${deb_version}\\)"
  veltrane "Depends: [^\n]*libc6"
  veltrane "Depends: [^\n]*libstdc\\+\\+6"
  veltrane "Recommends: xdg-utils"
  ${lib} "Package: ${lib}\n"
  ${lib} "Section: libs\n"
  ${lib} "Source: veltrane\n"
  ${lib} "Depends: [^\n]*libc6"
  ${lib} "Depends: [^\n]*libstdc\\+\\+6"
  libveltrane-dev "Package: libveltrane-dev\n"
  libveltrane-dev "Section: libdevel\n"
  libveltrane-dev "Source: veltrane\n"
  libveltrane-dev "Depends: ${lib} \\(= ${deb_version}\\)\n")
if(WITH_APP)
  list(APPEND field_rows veltrane "Depends: [^\n]*libqt6widgets6")
endif()
foreach(package veltrane ${lib} libveltrane-dev)
  run_checked(fields ${DPKG_DEB} --field ${deb_${package}})
  set(fields_${package} "${fields_OUTPUT}")
  foreach(pattern "Version: ${deb_version}\n" "Maintainer: [^\n<]+ <[^>@\n]+@[a-z0-9.-]+\\.[a-z]+>\n"
                  "Priority: optional\n" "Description: [^\n]+\n [^\n]+")
    list(APPEND field_rows ${package} "${pattern}")
  endforeach()
endforeach()
while(field_rows)
  list(POP_FRONT field_rows package pattern)
  if(NOT fields_${package} MATCHES "${pattern}")
    message(FATAL_ERROR "the control fields of ${package} lack ${pattern}:\n${fields_${package}}")
  endif()
endwhile()
if(fields_${lib} MATCHES "Depends: [^\n]*libveltrane")
  message(FATAL_ERROR "${lib} depends on itself:\n${fields_${lib}}")
endif()

# Control files: no maintainer scripts anywhere (ldconfig runs by the trigger),
# and only the library has the trigger, the shlibs and the symbols file.
foreach(package veltrane ${lib} libveltrane-dev)
  run_checked(info ${DPKG_DEB} --info ${deb_${package}})
  string(REGEX MATCHALL "\n +[0-9]+ bytes, +[0-9]+ lines( +\\*)? +[a-z0-9]+" members "${info_OUTPUT}")
  list(TRANSFORM members REPLACE ".* " "")
  list(SORT members)
  if(package STREQUAL lib)
    set(expected control md5sums shlibs symbols triggers)
  else()
    set(expected control md5sums)
  endif()
  if(NOT members STREQUAL expected)
    message(FATAL_ERROR "the control archive of ${package} holds ${members}, expected ${expected}")
  endif()
endforeach()
run_checked(triggers ${DPKG_DEB} --info ${deb_${lib}} triggers)
if(NOT triggers_OUTPUT STREQUAL "activate-noawait ldconfig\n")
  message(FATAL_ERROR "the triggers file of ${lib} is:\n${triggers_OUTPUT}")
endif()

# What goes where. The three packages together hold exactly the files of a
# plain install, none twice; some files are checked by name.
run_checked(install ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/install)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${SCRATCH}/install ${SCRATCH}/install/*)
list(TRANSFORM installed PREPEND "usr/")
list(SORT installed)
set(packaged "")
foreach(package veltrane ${lib} libveltrane-dev)
  run_checked(list ${DPKG_DEB} --contents ${deb_${package}})
  string(REGEX MATCHALL "[^\n]+" lines "${list_OUTPUT}")
  set(files_${package} "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[-l][^ ]+ [^ ]+ +[0-9]+ [0-9-]+ [0-9:]+ \\./(.+)$")
      string(REGEX REPLACE " -> .*$" "" path "${CMAKE_MATCH_1}")
      list(APPEND files_${package} ${path})
    endif()
  endforeach()
  list(APPEND packaged ${files_${package}})
endforeach()
list(SORT packaged)
if(NOT packaged STREQUAL installed)
  set(twice ${packaged})
  list(REMOVE_DUPLICATES twice)
  set(unpackaged ${installed})
  list(REMOVE_ITEM unpackaged ${packaged})
  set(unknown ${packaged})
  list(REMOVE_ITEM unknown ${installed})
  message(FATAL_ERROR "the packages do not hold what cmake --install installs:\n"
    "  installed but in no package (an install() rule without a packaged COMPONENT?): ${unpackaged}\n"
    "  packaged but not installed: ${unknown}\n  all packaged: ${packaged}")
endif()
list(REMOVE_DUPLICATES packaged)
list(LENGTH packaged distinct)
list(LENGTH installed count)
if(NOT distinct EQUAL count)
  message(FATAL_ERROR "a file is in two packages: ${packaged}")
endif()

set(where_rows
  veltrane usr/bin/veltrane-cli
  veltrane usr/share/man/man1/veltrane-cli.1.gz
  veltrane usr/share/bash-completion/completions/veltrane-cli
  ${lib} usr/${LIBDIR}/libveltrane.so.${VERSION}
  ${lib} usr/${LIBDIR}/libveltrane.so.${SOVERSION}
  libveltrane-dev usr/${LIBDIR}/libveltrane.so
  libveltrane-dev usr/include/veltrane/engine.h
  libveltrane-dev usr/${LIBDIR}/cmake/Veltrane/VeltraneConfig.cmake
  libveltrane-dev usr/${LIBDIR}/cmake/Veltrane/VeltraneConfigVersion.cmake
  libveltrane-dev usr/${LIBDIR}/cmake/Veltrane/VeltraneTargets.cmake)
foreach(package veltrane ${lib} libveltrane-dev)
  list(APPEND where_rows ${package} usr/share/doc/${package}/copyright
                         ${package} usr/share/doc/${package}/changelog.Debian.gz)
endforeach()
if(WITH_APP)
  list(APPEND where_rows veltrane usr/bin/veltrane veltrane usr/share/man/man1/veltrane.1.gz
    veltrane usr/share/applications/org.veltrane.Veltrane.desktop
    veltrane usr/share/metainfo/org.veltrane.Veltrane.metainfo.xml
    veltrane usr/share/icons/hicolor/32x32/apps/org.veltrane.Veltrane.png
    veltrane usr/share/icons/hicolor/scalable/apps/org.veltrane.Veltrane.svg
    veltrane usr/bin/veltrane-view veltrane usr/share/man/man1/veltrane-view.1.gz
    veltrane usr/share/applications/org.veltrane.Viewer.desktop)
endif()
while(where_rows)
  list(POP_FRONT where_rows package path)
  if(NOT path IN_LIST files_${package})
    message(FATAL_ERROR "${package} holds no /${path}; it holds ${files_${package}}")
  endif()
endwhile()

# Unpacked as dpkg-buildpackage leaves them (debian/<package>/ with DEBIAN/),
# so that dpkg-shlibdeps finds the library's symbols file as it would there.
file(MAKE_DIRECTORY ${SCRATCH}/debian)
foreach(package veltrane ${lib} libveltrane-dev)
  run_checked(extract ${DPKG_DEB} --raw-extract ${deb_${package}} ${SCRATCH}/debian/${package})
endforeach()
set(libroot ${SCRATCH}/debian/${lib})

# The copyright file carries the licence text of LICENSE, unchanged.
file(READ ${SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]+\n\n" "" license "${license}")
file(READ ${libroot}/usr/share/doc/${lib}/copyright copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  message(FATAL_ERROR "the copyright file is not in the machine-readable format:\n${copyright}")
endif()
string(REGEX REPLACE "^.*\nLicense: Expat\n(.*)$" "\\1" licence_paragraph "${copyright}")
string(REGEX REPLACE "(^|\n) \\.(\n)" "\\1\\2" licence_paragraph "${licence_paragraph}")
string(REGEX REPLACE "(^|\n) " "\\1" licence_paragraph "${licence_paragraph}")
if(NOT licence_paragraph STREQUAL license)
  message(FATAL_ERROR "the licence in the copyright file differs from LICENSE:\n${licence_paragraph}")
endif()

# The symbols file names exactly what the library exports.
set(library ${libroot}/usr/${LIBDIR}/libveltrane.so.${VERSION})
run_checked(exports ${NM} --dynamic --defined-only ${library})
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" exported "${exports_OUTPUT}")
list(TRANSFORM exported REPLACE "^[0-9a-f]+ [A-Za-z] " "")
list(SORT exported)
file(STRINGS ${libroot}/DEBIAN/symbols symbols REGEX "^ ")
list(TRANSFORM symbols REPLACE "^ ([^@ ]+)@Base [^ ]+$" "\\1")
list(SORT symbols)
if(NOT symbols STREQUAL exported)
  message(FATAL_ERROR "the symbols file lists ${symbols}, the library exports ${exported}")
endif()

# A program linked against the library gets a dependency on the library
# package from its symbols file: here veltrane-cli, as any program would.
file(WRITE ${SCRATCH}/debian/control "")
run_checked(shlibdeps ${DPKG_SHLIBDEPS} -O debian/veltrane/usr/bin/veltrane-cli WORKING_DIRECTORY ${SCRATCH})
if(NOT shlibdeps_OUTPUT MATCHES "shlibs:Depends=[^\n]*${lib} \\(>= [0-9][^)]*\\)")
  message(FATAL_ERROR "dpkg-shlibdeps gives veltrane-cli no dependency on ${lib}:\n${shlibdeps_OUTPUT}")
endif()

# The unpacked program runs from a scratch root and loads the engine from it.
set(root ${SCRATCH}/root)
foreach(package veltrane ${lib})
  run_checked(unpack ${DPKG_DEB} --extract ${deb_${package}} ${root})
endforeach()
set(cli ${root}/usr/bin/veltrane-cli)
set(clean_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH)
find_program(LDD ldd)
if(LDD)
  run_checked(ldd ${clean_env} ${LDD} ${cli})
  file(REAL_PATH ${root} real_root)
  if(NOT ldd_OUTPUT MATCHES "libveltrane\\.so\\.${SOVERSION} => (${root}|${real_root})/usr/(bin/\\.\\./)?${LIBDIR}/")
    message(FATAL_ERROR "veltrane-cli does not load libveltrane from the unpacked root:\n${ldd_OUTPUT}")
  endif()
endif()
run_checked(version ${clean_env} ${cli} --version WORKING_DIRECTORY ${SCRATCH})
message("${version_OUTPUT}")
if(NOT version_OUTPUT MATCHES "engine: [^\n]+")
  message(FATAL_ERROR "veltrane-cli --version names no engine:\n${version_OUTPUT}")
endif()
