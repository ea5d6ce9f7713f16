# The configuration dialog.
veltrane_add_ui_test(veltrane_form5_tests ${CMAKE_CURRENT_LIST_DIR}/Form5Test.cpp)
