# The follow-up dialogs: Delete Same Files, Delete Non Exist Files, Copy
# Different File, and their wiring to the main window.
target_sources(veltrane_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FollowUpDialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/FollowUpDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeleteDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/DeleteDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form2.h
  ${CMAKE_CURRENT_LIST_DIR}/Form2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form3.h
  ${CMAKE_CURRENT_LIST_DIR}/Form3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Form4.h
  ${CMAKE_CURRENT_LIST_DIR}/Form4.cpp
)
