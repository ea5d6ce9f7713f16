# Builds the Debian packages as a user would, with `cpack -G DEB` in the build
# folder, into ${SCRATCH}; the other packaging.deb_* tests read them there.
# cpack runs with umask 077, so a folder or file whose mode would come from the
# umask of whoever builds instead of from the install rules shows up.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

require_program(DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev)
require_program(DPKG_DEB dpkg-deb dpkg)
require_program(DPKG dpkg dpkg)
require_program(SH sh dash)

fresh_folder(${SCRATCH})
take_packaging_lock(OPTIONAL)
run_checked(cpack ${SH} -c "umask 077 && exec \"$0\" -G DEB -B \"$1\"" ${CPACK} ${SCRATCH}
            WORKING_DIRECTORY ${BUILD_DIR})
message("${cpack_OUTPUT}")

file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/*.deb)
list(SORT made)
run_checked(arch ${DPKG} --print-architecture)
string(STRIP "${arch_OUTPUT}" arch)
set(expected libveltrane-dev_${VERSION}-1_${arch}.deb ${LIBRARY_PACKAGE}_${VERSION}-1_${arch}.deb
             veltrane_${VERSION}-1_${arch}.deb)
if(NOT made STREQUAL expected)
  message(FATAL_ERROR "cpack made ${made}, expected ${expected}")
endif()
