# The main window and what it is made of.
target_sources(veltrane_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Form1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form1.h
  ${CMAKE_CURRENT_LIST_DIR}/Form1Icon.xpm.h
  ${CMAKE_CURRENT_LIST_DIR}/Form1RunHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form1RunHost.h
  ${CMAKE_CURRENT_LIST_DIR}/ReportBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportBox.h
  ${CMAKE_CURRENT_LIST_DIR}/FeatureLevel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeatureLevel.h
)

# The main window on its own, for looking at it and for the screenshot:
# start-up defaults, no configuration dialog, optionally one run.
add_executable(veltrane-form1-preview ${CMAKE_CURRENT_LIST_DIR}/tools/Form1Preview.cpp)
target_link_libraries(veltrane-form1-preview PRIVATE veltrane_ui)
