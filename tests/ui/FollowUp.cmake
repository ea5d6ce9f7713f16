# The follow-up dialogs.
veltrane_add_ui_test(veltrane_form3_tests ${CMAKE_CURRENT_LIST_DIR}/Form3Test.cpp)
veltrane_add_ui_test(veltrane_form4_tests ${CMAKE_CURRENT_LIST_DIR}/Form4Test.cpp)
veltrane_add_ui_test(veltrane_form2_tests ${CMAKE_CURRENT_LIST_DIR}/Form2Test.cpp)
veltrane_add_ui_test(veltrane_followup_form1_tests ${CMAKE_CURRENT_LIST_DIR}/FollowUpWithForm1Test.cpp)
