# The control classes driven through their messages, mouse and keys, and their pictures; and the
# value logic underneath them (logic/).
zeph_add_test(NAME zephctrl_controls_test DESKTOP
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_test_parent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/meter_led_plate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screenshot_test.cpp
  LIBS zeph_ctrl_test_support)
set_property(TEST zephctrl_controls_test APPEND PROPERTY ENVIRONMENT "ZEPH_CTRL_MESSAGEBOX=record")
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/logic ${CMAKE_CURRENT_BINARY_DIR}/logic)
