# Packages made by cpack in the build folder: one package per install
# component of cmake/Install.cmake. The settings below hold for any package
# format; those of the Debian packages are in debian/CPackDebian.cmake.
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VENDOR "The Veltrane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Placeholder address of earlier build folders, not a choice of their owner.
if(VELTRANE_PACKAGE_MAINTAINER STREQUAL "Veltrane developers <veltrane@localhost>")
  unset(VELTRANE_PACKAGE_MAINTAINER CACHE)
endif()
set(VELTRANE_PACKAGE_MAINTAINER "Veltrane Developers <maintainers@veltrane.org>" CACHE STRING
    "Maintainer of the packages (name <address>)")
set(CPACK_PACKAGE_CONTACT "${VELTRANE_PACKAGE_MAINTAINER}")

# Only the three components are packaged: a file installed without one of
# them would be left out, which the packaging test reports.
set(CPACK_COMPONENTS_ALL Runtime Library Development)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Veltrane programs")
set(CPACK_COMPONENT_LIBRARY_DISPLAY_NAME "Comparison engine library")
set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Comparison engine development files")
set(CPACK_COMPONENT_RUNTIME_DEPENDS Library)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Library)

# Debug information stays in the build folder; the packages carry stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StagingModes.cmake)

if(UNIX AND NOT APPLE)
  include(${CMAKE_CURRENT_LIST_DIR}/debian/CPackDebian.cmake)
  set(CPACK_GENERATOR DEB)
endif()
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsZip.cmake)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")
include(CPack)
