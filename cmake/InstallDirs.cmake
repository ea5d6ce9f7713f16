# Install folders, fixed before anything includes GNUInstallDirs.
#
# Where the toolchain knows a multiarch name (Debian and its derivatives), the
# library goes into lib/<multiarch> below any prefix, not only below /usr as
# GNUInstallDirs would have it: the Debian packages then need no special
# configure line, and /usr/local/lib/<multiarch> is on the loader's path there
# as well. A build folder configured before this rule holds GNUInstallDirs'
# plain "lib" and is moved over once; a folder given a libdir of its own keeps it.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT WIN32)
  set(veltrane_multiarch_libdir "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
  if(NOT DEFINED CMAKE_INSTALL_LIBDIR
     OR (NOT DEFINED VELTRANE_LIBDIR_DEFAULTED AND DEFINED _GNUInstallDirs_LAST_CMAKE_INSTALL_PREFIX
         AND CMAKE_INSTALL_LIBDIR STREQUAL "lib"))
    set(CMAKE_INSTALL_LIBDIR ${veltrane_multiarch_libdir} CACHE PATH "Object code libraries (LIBDIR)" FORCE)
  endif()
  set(VELTRANE_LIBDIR_DEFAULTED ON CACHE INTERNAL "CMAKE_INSTALL_LIBDIR got the multiarch default")
endif()
include(GNUInstallDirs)

# Folders made by an install get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
