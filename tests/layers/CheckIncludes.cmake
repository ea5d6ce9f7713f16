cmake_minimum_required(VERSION 3.25)
# Checks that every include of the product's sources points down the layers:
#   platform <- text <- settings <- compare <- forms <- ui/common <- ui/main, ui/dialogs <- app
#   ui/main and ui/dialogs sit side by side: neither uses the other; app wires them
#   compare, records <- cli, which sits beside forms and the windows: neither uses the other
#   platform <- text <- records <- viewer, which sits beside ui: it may use ui/common and the
#   core below it, and nothing includes it
# with the engine's public header (veltrane/...) usable from compare up, and
# the engine's own sources including nothing of the project but themselves.
# Run as: cmake -DROOT=<tree> -P CheckIncludes.cmake. Every include that runs
# up or sideways is printed as "<file> includes <header>", and the run fails.

# For each layer, the layers its files may include (their own included).
set(allowed_platform   platform)
set(allowed_text       text platform)
set(allowed_settings   settings text platform)
set(allowed_compare    compare settings text platform veltrane)
set(allowed_records    records text platform)
set(allowed_engine     veltrane)
set(allowed_cli        cli compare records settings text platform veltrane)
set(allowed_forms      forms compare settings text platform veltrane)
set(allowed_ui_common  ui/common forms compare settings text platform veltrane)
set(allowed_ui_main    ui/main ui/common forms compare settings text platform veltrane)
set(allowed_ui_dialogs ui/dialogs ui/common forms compare settings text platform veltrane)
set(allowed_app        app ui/dialogs ui/main ui/common forms compare settings text platform veltrane)
set(allowed_viewer     viewer ui/common records compare settings text platform veltrane)
set(layers platform text settings compare forms records engine cli ui/common ui/main ui/dialogs app viewer)

# The layer a path (of a file, or of an include) belongs to: its first
# folder, or its first two under ui/; "" for none.
function(layer_of path out)
  set(result "")
  if(path MATCHES "^ui/([^/]+)/")
    set(result "ui/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^([^/]+)/")
    set(result "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(layer IN LISTS layers)
  string(REPLACE "/" "_" key "${layer}")
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()  # beside the file itself: its own layer
      endif()
      layer_of("${header}" target)
      if(target STREQUAL "")
        continue()
      endif()
      if(NOT target IN_LIST allowed_${key})
        message("${source} includes ${header}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) point up or sideways across the layers")
endif()
