# Qt's DLLs and plugins beside the programs of a Windows build, where Windows
# looks for them: the DLLs in bin/, the plugins in bin/platforms and
# bin/styles (Qt adds the program's own folder to its plugin paths, so no
# qt.conf is needed). Copied at configure time, so that every program and
# test built after finds them, also the tests listed while they are built.
# The zip installs the same files, less what only the tests use (Qt6Test and
# the offscreen platform). Included by the top-level CMakeLists.txt for
# Windows builds with the windows.

# The file of an imported Qt target, of whichever configuration Qt was built in.
function(veltrane_qt_file target out)
  get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
  list(GET configurations 0 configuration)
  get_target_property(location ${target} IMPORTED_LOCATION_${configuration})
  if(NOT location)
    message(FATAL_ERROR "No file for ${target}")
  endif()
  set(${out} ${location} PARENT_SCOPE)
endfunction()

# Target, folder below bin/ ("." for bin/ itself), and whether the zip holds it.
set(veltrane_qt_runtime
    Qt6::Core . shipped
    Qt6::Gui . shipped
    Qt6::Widgets . shipped
    Qt6::QWindowsIntegrationPlugin platforms shipped
    Qt6::QWindowsVistaStylePlugin styles shipped
    Qt6::QOffscreenIntegrationPlugin platforms tests)
if(VELTRANE_BUILD_TESTS)
  find_package(Qt6 6.4 COMPONENTS Test REQUIRED)
  list(APPEND veltrane_qt_runtime Qt6::Test . tests)
endif()

while(veltrane_qt_runtime)
  list(POP_FRONT veltrane_qt_runtime target folder use)
  veltrane_qt_file(${target} file)
  file(COPY ${file} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
  if(use STREQUAL "shipped")
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_BINDIR}/${folder} COMPONENT Runtime)
  endif()
endwhile()
