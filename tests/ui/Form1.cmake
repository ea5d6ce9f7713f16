# The main window's tests.
veltrane_add_ui_test(form1_controls_test ${CMAKE_CURRENT_LIST_DIR}/Form1ControlsTest.cpp)
veltrane_add_ui_test(form1_events_test ${CMAKE_CURRENT_LIST_DIR}/Form1EventsTest.cpp)
veltrane_add_ui_test(form1_run_test ${CMAKE_CURRENT_LIST_DIR}/Form1RunTest.cpp)
veltrane_add_ui_test(form1_report_box_test ${CMAKE_CURRENT_LIST_DIR}/Form1ReportBoxTest.cpp)
