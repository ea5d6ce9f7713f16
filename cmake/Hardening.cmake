# Hardening of every program and library built here: what Debian's
# dpkg-buildflags gives a package with hardening=+all (stack protector,
# fortified libc calls, format checks, full RELRO, PIE), plus the stack-clash
# and control-flow protection that newer Debian releases add. Included by the
# top-level CMakeLists.txt before any target is defined.
#
# ELF platforms only for the linker flags; a Windows build is left as it is.
option(VELTRANE_HARDENING "Build with stack protection, fortified libc calls, full RELRO and PIE" ON)
if(NOT VELTRANE_HARDENING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR WIN32)
  return()
endif()

include(CheckPIESupported)
include(CheckCompilerFlag)

check_pie_supported(OUTPUT_VARIABLE veltrane_pie_output LANGUAGES C CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(WARNING "The linker cannot make position-independent executables:\n${veltrane_pie_output}")
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Not every compiler knows these for every processor: -fcf-protection is x86
# only, -mbranch-protection its ARM counterpart.
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "VELTRANE_HAS${flag}" result)
  check_compiler_flag(CXX ${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()

# _FORTIFY_SOURCE needs optimisation, and it would hide the checked libc calls
# from the sanitizers' interceptors, which check more; a compiler that already
# defines it gets it undefined first, so no redefinition warning appears.
if(CMAKE_C_FLAGS MATCHES "-fsanitize=" OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=" OR VELTRANE_BUILD_FUZZERS)
  message(STATUS "Sanitizer build: _FORTIFY_SOURCE left out")
else()
  set(veltrane_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options($<${veltrane_optimised}:-U_FORTIFY_SOURCE> $<${veltrane_optimised}:-D_FORTIFY_SOURCE=2>)
endif()

if(NOT APPLE)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
