# The Windows release: one zip of the programs, the engine library with its
# import library and header, the README and the licence. Included by
# CPackSettings.cmake for Windows builds only.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT Runtime)
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_FILE_NAME "veltrane-${PROJECT_VERSION}-windows-x86_64")
