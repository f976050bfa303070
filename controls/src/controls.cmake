# The control classes of ZephCtrl (buttons, fader, plate, label, LED, meters, plots) on the
# control base, and their value logic (controls/logic, a static library of plain functions).
target_sources(ZephCtrl PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/button_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fader_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freq_plot_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graph_plot_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/label_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plate_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_control.cpp)
target_link_libraries(ZephCtrl PRIVATE zephctrl_logic)
