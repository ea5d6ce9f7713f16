# The Debian package: `cpack -G DEB` in the build folder. One package holds
# the programs, the engine with its header and CMake files, and the desktop files.
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VENDOR "Veltrane developers")
set(VELTRANE_PACKAGE_MAINTAINER "Veltrane developers <veltrane@localhost>" CACHE STRING
    "Maintainer field of the Debian package (name <address>)")
set(CPACK_PACKAGE_CONTACT "${VELTRANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two files, or two folders pair by pair")
set(CPACK_PACKAGE_DESCRIPTION
"Veltrane compares two files, or two folders of files pair by pair, and tells
which are the same, which differ and which are missing on one side. It writes a
unified diff (or a byte listing for binary files) of every pair into one output
file, and helps clean up afterwards.

The package holds the window program veltrane, the command line veltrane-cli,
and the comparison engine libveltrane with its C header for other programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build folder; the package carries stripped programs.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# dpkg-shlibdeps works out the Qt 6, libstdc++ and libc dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The C interface only grows within a major version: any later 1.x will do.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The default viewer of the output file is xdg-open; the windows ask for a
# gothic face that IPA P Gothic stands in for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipafont-gothic")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")
include(CPack)
