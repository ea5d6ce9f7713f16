# Install rules, the CMake package of the engine, desktop integration and the
# Debian packages. Included last by the top-level CMakeLists.txt, so every
# target it names exists already (the window program only when Qt was found);
# the install folders are fixed earlier, by cmake/InstallDirs.cmake.
#
# Every installed file belongs to one of three components, and each component
# is one Debian package (packaging/CPackSettings.cmake names them):
#
#   Runtime      veltrane         the programs and what serves them: manual
#                                 pages, menu entry, icons, AppStream file,
#                                 shell completion
#   Library      libveltrane1     the engine, libveltrane.so.1 (on Windows the DLL)
#   Development  libveltrane-dev  the engine's header, the libveltrane.so link
#                                 and the CMake package files
#
# A new file joins its package by one install() line naming the component:
#   install(FILES ... DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
# The packaging test fails when a file that `cmake --install` installs lands in
# no package, or in two.
include(CMakePackageConfigHelpers)

set(VELTRANE_APP_ID org.veltrane.Veltrane)
set(VELTRANE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VELTRANE_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Veltrane)

# The programs find libveltrane.so.1 relative to themselves, so an installed
# tree (or a .deb unpacked anywhere) runs without LD_LIBRARY_PATH.
file(RELATIVE_PATH veltrane_bin_to_lib
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
if(APPLE)
  set(veltrane_program_rpath "@loader_path/${veltrane_bin_to_lib}")
else()
  set(veltrane_program_rpath "$ORIGIN/${veltrane_bin_to_lib}")
endif()

set(veltrane_programs veltrane-cli)
if(TARGET veltrane_app)
  list(APPEND veltrane_programs veltrane_app)
endif()
set_target_properties(${veltrane_programs} PROPERTIES INSTALL_RPATH "${veltrane_program_rpath}")

# Other projects link the engine as Veltrane::engine.
set_target_properties(veltrane_engine PROPERTIES EXPORT_NAME engine)

install(TARGETS ${veltrane_programs}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

install(TARGETS veltrane_engine EXPORT VeltraneTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Library NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/engine/include/veltrane/engine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/veltrane COMPONENT Development)

install(EXPORT VeltraneTargets NAMESPACE Veltrane:: FILE VeltraneTargets.cmake
  DESTINATION ${VELTRANE_CMAKE_PACKAGE_DIR} COMPONENT Development)
configure_package_config_file(${VELTRANE_PACKAGING_DIR}/VeltraneConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/VeltraneConfig.cmake
  INSTALL_DESTINATION ${VELTRANE_CMAKE_PACKAGE_DIR})
# The C interface only grows within a major version; a new major means a new SONAME.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/VeltraneConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/VeltraneConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/VeltraneConfigVersion.cmake
  DESTINATION ${VELTRANE_CMAKE_PACKAGE_DIR} COMPONENT Development)

# Manual pages, compressed as Debian installs them.
find_program(VELTRANE_GZIP gzip)
function(veltrane_install_man_page page)
  set(source ${VELTRANE_PACKAGING_DIR}/${page})
  if(VELTRANE_GZIP)
    set(installed ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
    add_custom_command(OUTPUT ${installed}
      COMMAND ${VELTRANE_GZIP} -9 -n -c ${source} > ${installed}
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${page}")
    string(MAKE_C_IDENTIFIER ${page} target_suffix)
    add_custom_target(veltrane_man_${target_suffix} ALL DEPENDS ${installed})
  else()
    set(installed ${source})
  endif()
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endfunction()
veltrane_install_man_page(veltrane-cli.1)
install(FILES ${VELTRANE_PACKAGING_DIR}/bash-completion/veltrane-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT Runtime)

# The window program's manual page, menu entry, icons and software-centre
# description; without the program they would point at nothing.
if(TARGET veltrane_app)
  veltrane_install_man_page(veltrane.1)
  install(FILES ${VELTRANE_PACKAGING_DIR}/${VELTRANE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
  install(FILES ${VELTRANE_PACKAGING_DIR}/${VELTRANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)
  install(FILES ${VELTRANE_PACKAGING_DIR}/icons/32x32/${VELTRANE_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps COMPONENT Runtime)
  install(FILES ${VELTRANE_PACKAGING_DIR}/icons/scalable/${VELTRANE_APP_ID}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Runtime)
endif()

# The viewer of output files, its manual page and menu entry (it shares the
# window program's icon).
if(TARGET veltrane_view)
  install(TARGETS veltrane_view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  veltrane_install_man_page(veltrane-view.1)
  install(FILES ${VELTRANE_PACKAGING_DIR}/org.veltrane.Viewer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
endif()

include(${VELTRANE_PACKAGING_DIR}/CPackSettings.cmake)
