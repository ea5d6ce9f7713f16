# Installs the build into a scratch prefix with cmake --install, configures
# and builds the consumer project against that prefix alone, and runs it with
# LD_LIBRARY_PATH unset, so it loads the installed libveltrane.so.1.
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

set(prefix ${SCRATCH}/prefix)
set(consumer_build ${SCRATCH}/build)
set(work ${SCRATCH}/work)
fresh_folder(${SCRATCH})
file(MAKE_DIRECTORY ${work})

run_checked(install ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed include/veltrane/engine.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "cmake --install put no ${installed} into the prefix")
  endif()
endforeach()

run_checked(configure ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer_build} -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
            -DEXPECTED_VERSION=${EXPECTED_VERSION} -DEXPECTED_PREFIX=${prefix})
run_checked(build ${CMAKE_COMMAND} --build ${consumer_build})
run_checked(run ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${consumer_build}/consumer ${work})
message("${run_OUTPUT}")
