# add_effect_plugin(NAME <PluginName>)
#   Builds <PluginName>.dll from every *.cpp and *.rc file of the calling folder, the framework's
#   module entry points, and the framework libraries. Exports exactly DllGetClassObject,
#   DllCanUnloadNow, DllRegisterServer and DllUnregisterServer, undecorated. Appends the target
#   to the global property ZEPH_PLUGINS (collected by the setup's pack target); the target property
#   ZEPH_PLUGIN_DIR names its folder (the filter conformance suite takes descriptor.cpp from it).
set(ZEPH_EFFECT_PLUGIN_MODULE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../framework/filter/module_exports.cpp)
set(ZEPH_EFFECT_PLUGIN_DEF_FILE ${CMAKE_CURRENT_LIST_DIR}/../framework/filter/effect_plugin.def)

function(add_effect_plugin)
  cmake_parse_arguments(P "" "NAME" "" ${ARGN})
  if(NOT P_NAME)
    message(FATAL_ERROR "add_effect_plugin: NAME is required")
  endif()
  # Natively only the Win32-free part: <Name>_dsp from the folder's *_derive.cpp and *_dsp.cpp.
  if(ZEPH_NATIVE)
    file(GLOB dsp_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_derive.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*_dsp.cpp)
    if(dsp_sources)
      add_library(${P_NAME}_dsp STATIC ${dsp_sources})
      target_include_directories(${P_NAME}_dsp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
      target_link_libraries(${P_NAME}_dsp PUBLIC zeph_dsp)
    endif()
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.rc)
  add_library(${P_NAME} SHARED ${sources} ${ZEPH_EFFECT_PLUGIN_MODULE_SOURCE} ${ZEPH_EFFECT_PLUGIN_DEF_FILE})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${P_NAME} ZEPH_PLUGIN_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${P_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # zeph_page brings the editor pages and links the control library ZephCtrl.
  target_link_libraries(${P_NAME} PRIVATE zeph_page zeph_filter zeph_params zeph_dsp zeph_dshow
    strmiids ole32 oleaut32 uuid winmm user32 gdi32 advapi32 comdlg32 comctl32 shlwapi)
  # Only the .def file's names leave the DLL.
  target_link_options(${P_NAME} PRIVATE -Wl,--exclude-all-symbols)
  set_property(GLOBAL APPEND PROPERTY ZEPH_PLUGINS ${P_NAME})
endfunction()
