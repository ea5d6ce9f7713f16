# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack gives every package with a shared library below /usr/lib a postinst
# and a postrm that call ldconfig. Debian packages leave that to the ldconfig
# trigger (the library package's triggers file), so a package whose
# maintainer scripts are exactly those calls is rebuilt without them, with
# dpkg-deb; a script with anything else in it stays.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(veltrane_cpack_postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(veltrane_cpack_postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

find_program(VELTRANE_DPKG_DEB dpkg-deb)
if(NOT VELTRANE_DPKG_DEB)
  message(WARNING "dpkg-deb is not installed (package dpkg): the ldconfig calls stay in the packages")
  return()
endif()
foreach(package_file IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package_file MATCHES "\\.deb$")
    continue()
  endif()
  set(drop "")
  foreach(script postinst postrm)
    execute_process(COMMAND ${VELTRANE_DPKG_DEB} --info ${package_file} ${script}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_QUIET)
    if(rc EQUAL 0 AND text STREQUAL "${veltrane_cpack_${script}}")
      list(APPEND drop ${script})
    endif()
  endforeach()
  if(NOT drop)
    continue()
  endif()

  get_filename_component(name ${package_file} NAME)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  execute_process(COMMAND ${VELTRANE_DPKG_DEB} --raw-extract ${package_file} ${tree}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package_file}: ${err}")
  endif()
  foreach(script IN LISTS drop)
    file(REMOVE ${tree}/DEBIAN/${script})
  endforeach()
  execute_process(COMMAND ${VELTRANE_DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${package_file}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${tree})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot rebuild ${package_file}: ${out}${err}")
  endif()
  message(STATUS "${name}: ldconfig left to the trigger, ${drop} taken out")
endforeach()
