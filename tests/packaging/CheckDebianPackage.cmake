# Builds the Debian package with cpack in the build folder, checks its control
# fields, unpacks it into a scratch root with dpkg-deb -x and runs the unpacked
# veltrane-cli there with LD_LIBRARY_PATH unset: its RPATH must find the
# libveltrane.so.1 of the same root.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  skip_test("dpkg-deb or dpkg-shlibdeps is not installed (package dpkg-dev)")
endif()

fresh_folder(${SCRATCH})
set(root ${SCRATCH}/root)
set(work ${SCRATCH}/work)
file(MAKE_DIRECTORY ${work})

run_checked(cpack ${CPACK} -G DEB -B ${SCRATCH}/out WORKING_DIRECTORY ${BUILD_DIR})
file(GLOB debs ${SCRATCH}/out/*.deb)
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
  message(FATAL_ERROR "cpack made ${deb_count} .deb files: ${debs}\n${cpack_OUTPUT}")
endif()
get_filename_component(deb_name ${debs} NAME)
if(NOT deb_name MATCHES "^veltrane_${VERSION}-1_[a-z0-9]+\\.deb$")
  message(FATAL_ERROR "unexpected package file name ${deb_name}")
endif()

# Control fields.
run_checked(fields ${DPKG_DEB} -f ${debs} Package Version Maintainer Section Description Depends)
message("${fields_OUTPUT}")
foreach(pattern "Package: veltrane\n" "Version: ${VERSION}-1\n" "Maintainer: [^\n]+<[^>\n]+@[^>\n]+>"
                "Section: [a-z]+\n" "Description: [^\n]+\n [^\n]+" "Depends: [^\n]*libc6"
                "Depends: [^\n]*libstdc\\+\\+6")
  if(NOT fields_OUTPUT MATCHES "${pattern}")
    message(FATAL_ERROR "the control fields lack ${pattern}")
  endif()
endforeach()
if(WITH_APP AND NOT fields_OUTPUT MATCHES "Depends: [^\n]*libqt6")
  message(FATAL_ERROR "the window program is packaged but Depends names no libqt6 package")
endif()

run_checked(triggers ${DPKG_DEB} --info ${debs} triggers)
if(NOT triggers_OUTPUT MATCHES "activate-noawait ldconfig")
  message(FATAL_ERROR "the package does not trigger ldconfig:\n${triggers_OUTPUT}")
endif()

# What goes where.
run_checked(unpack ${DPKG_DEB} -x ${debs} ${root})
set(expected
  usr/bin/veltrane-cli
  usr/${LIBDIR}/libveltrane.so.${VERSION}
  usr/${LIBDIR}/libveltrane.so.${SOVERSION}
  usr/${LIBDIR}/libveltrane.so
  usr/include/veltrane/engine.h
  usr/${LIBDIR}/cmake/Veltrane/VeltraneConfig.cmake
  usr/${LIBDIR}/cmake/Veltrane/VeltraneConfigVersion.cmake
  usr/${LIBDIR}/cmake/Veltrane/VeltraneTargets.cmake
  usr/share/man/man1/veltrane-cli.1.gz
  usr/share/bash-completion/completions/veltrane-cli
  usr/share/doc/veltrane/changelog.Debian.gz)
if(WITH_APP)
  list(APPEND expected
    usr/bin/veltrane
    usr/share/man/man1/veltrane.1.gz
    usr/share/applications/org.veltrane.Veltrane.desktop
    usr/share/metainfo/org.veltrane.Veltrane.metainfo.xml
    usr/share/icons/hicolor/32x32/apps/org.veltrane.Veltrane.png
    usr/share/icons/hicolor/scalable/apps/org.veltrane.Veltrane.svg)
endif()
foreach(path ${expected})
  if(NOT EXISTS ${root}/${path})
    message(FATAL_ERROR "the package holds no /${path}")
  endif()
endforeach()
file(READ_SYMLINK ${root}/usr/${LIBDIR}/libveltrane.so.${SOVERSION} soname_target)
if(NOT soname_target STREQUAL "libveltrane.so.${VERSION}")
  message(FATAL_ERROR "libveltrane.so.${SOVERSION} points at ${soname_target}")
endif()
find_program(READELF readelf)
if(READELF)
  run_checked(dynamic ${READELF} -d ${root}/usr/${LIBDIR}/libveltrane.so.${VERSION})
  if(NOT dynamic_OUTPUT MATCHES "SONAME\\)[^\n]*\\[libveltrane\\.so\\.${SOVERSION}\\]")
    message(FATAL_ERROR "libveltrane has no SONAME libveltrane.so.${SOVERSION}:\n${dynamic_OUTPUT}")
  endif()
endif()

# The unpacked program runs from the scratch root and loads the engine from it.
set(cli ${root}/usr/bin/veltrane-cli)
set(clean_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH)
find_program(LDD ldd)
if(LDD)
  run_checked(ldd ${clean_env} ${LDD} ${cli})
  file(REAL_PATH ${root} real_root)
  if(NOT ldd_OUTPUT MATCHES "libveltrane\\.so\\.${SOVERSION} => (${root}|${real_root})/")
    message(FATAL_ERROR "veltrane-cli does not load libveltrane from the unpacked root:\n${ldd_OUTPUT}")
  endif()
endif()
run_checked(version ${clean_env} ${cli} --version WORKING_DIRECTORY ${work})
message("${version_OUTPUT}")
if(NOT version_OUTPUT MATCHES "engine: [^\n]+")
  message(FATAL_ERROR "veltrane-cli --version names no engine:\n${version_OUTPUT}")
endif()

file(WRITE ${work}/a.txt "one\ntwo\n")
file(WRITE ${work}/b.txt "one\nthree\n")
execute_process(COMMAND ${clean_env} ${cli} --output ${work}/details.txt ${work}/a.txt ${work}/b.txt
                WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT report MATCHES "Different <${work}/a.txt> and <${work}/b.txt>"
   OR NOT EXISTS ${work}/details.txt)
  message(FATAL_ERROR "the unpacked veltrane-cli compared wrongly (exit ${rc}):\n${report}\n${err}")
endif()
