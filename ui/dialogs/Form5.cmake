# The configuration dialog.
target_sources(veltrane_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Form5.h
  ${CMAKE_CURRENT_LIST_DIR}/Form5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowConfigDialog.cpp
)
