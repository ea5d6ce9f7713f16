# Run by cpack once the files to package are installed in its staging folder
# (CPACK_PRE_BUILD_SCRIPTS). The install rules give every file its mode, but
# folders they make on the way take the umask of whoever runs cpack: under
# umask 077 a package would create /usr/share/... readable by root alone. Every
# staged folder gets rwxr-xr-x, as packages expect.
file(GLOB_RECURSE staged_folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged_folders)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
