# add_effect_plugin(NAME <PluginName> [ROWS <rows>] [VIEW <interface>] [PLATE_SKIN <skin>])
#   Builds the plug-in of the calling folder (effects/<stem>/) from its descriptor.cpp, whose
#   descriptor is k<PluginName> (cmake/EffectDescriptor.cmake), and the folder's files, in three
#   parts:
#     <Name>_dsp     the Win32-free program record, derive step and DSP (cmake/EffectDsp.cmake);
#     <Name>_core    every other *.cpp but plugin.cpp: the parameter object, factory programs,
#                    pages, descriptor; linked by the effect's tests and benchmarks;
#     <Name>_module  plugin.cpp (the module entry) and the resources: a resource script made from
#                    the descriptor (string table entries 1 and 2, the empty page dialogs 101 and
#                    102, the name plate drawn by tools/plate_art at build time) and the folder's
#                    own *.rc files; object files, so that a test program holding the whole
#                    plug-in gets its resources;
#   and <Name>.dll from the module part, the framework's exports and <Name>_core. Exports exactly
#   DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer, undecorated.
#   <Name> is NAME, the descriptor's name. ROWS: the parameter rows of <stem>_program.h
#   (<stem>::kRows when not given). VIEW: the client view of <stem>_interface.h
#   (I<Stem>Params when not given, the stem's first letter in capitals). Appends the target to the
#   global property ZEPH_PLUGINS (the setup's pack and the suites over every plug-in read it); the
#   target properties ZEPH_PLUGIN_DIR, ZEPH_PLUGIN_ROWS and ZEPH_PLUGIN_VIEW name its folder (the
#   conformance suite compiles descriptor.cpp from it), its rows and its view. PLATE_SKIN: the skin index of the name plate (zeph_ctrl.h's SKIN_*,
#   0 azure when not given), the skin of the plug-in's pages.
include(${CMAKE_CURRENT_LIST_DIR}/EffectDsp.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEPH_EFFECT_PLUGIN_MODULE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../framework/filter/module_exports.cpp)
set(ZEPH_EFFECT_PLUGIN_DEF_FILE ${CMAKE_CURRENT_LIST_DIR}/../framework/filter/effect_plugin.def)
set(ZEPH_PLATE_ART ${CMAKE_CURRENT_LIST_DIR}/../tools/plate_art/plate_art.py)
set(ZEPH_RASTER ${CMAKE_CURRENT_LIST_DIR}/../tools/ctrl_art/raster.py)
set(ZEPH_FRAMEWORK_DIR ${CMAKE_CURRENT_LIST_DIR}/../framework)

# Writes <out> only when its text changes, so that an unchanged descriptor rebuilds nothing.
function(zeph_effect_resource_script out name pages title plate bitmap)
  set(rc "// Made by add_effect_plugin from the plug-in's descriptor.cpp.\n")
  string(APPEND rc "#pragma code_page(65001)\n#include <windows.h>\n\n")
  string(APPEND rc "STRINGTABLE\nBEGIN\n    1 L\"${name}\"\n")
  if(pages EQUAL 2)
    string(APPEND rc "    2 L\"${title}\"\n")
  endif()
  string(APPEND rc "END\n")
  foreach(page RANGE 1 ${pages})
    math(EXPR id "100 + ${page}")
    string(APPEND rc "\n// Page ${page}: an empty page the editor fills.\n${id} DIALOGEX 0, 0, 10, 10\n"
      "STYLE WS_CHILD\nFONT 8, \"MS Shell Dlg\"\nBEGIN\nEND\n")
  endforeach()
  string(APPEND rc "\n${plate} BITMAP \"${bitmap}\"\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${rc}" @ONLY)
endfunction()

function(add_effect_plugin)
  cmake_parse_arguments(P "" "NAME;ROWS;VIEW;PLATE_SKIN" "" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(stem ${dir} NAME)
  if(NOT P_NAME)
    message(FATAL_ERROR "add_effect_plugin in ${dir}: NAME <Name> is required (the descriptor k<Name>)")
  endif()
  if(NOT P_ROWS)
    set(P_ROWS ${stem}::kRows)
  endif()
  if(NOT P_VIEW)
    string(SUBSTRING ${stem} 0 1 first)
    string(SUBSTRING ${stem} 1 -1 rest)
    string(TOUPPER ${first} first)
    set(P_VIEW I${first}${rest}Params)
  endif()
  zeph_read_descriptor(${dir} ${P_NAME} ${P_ROWS} D)
  set(name ${D_NAME})

  zeph_add_effect_dsp(${dir} ${name} ${P_ROWS} dsp_files)
  # Natively only the Win32-free part (cmake/Native.cmake).
  if(ZEPH_NATIVE)
    return()
  endif()

  file(GLOB core_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(REMOVE_ITEM core_sources ${dir}/plugin.cpp ${dsp_files})
  add_library(${name}_core STATIC ${core_sources})
  target_include_directories(${name}_core PUBLIC ${dir})
  # zeph_page brings the editor pages and links the control library ZephCtrl.
  target_link_libraries(${name}_core PUBLIC ${name}_dsp zeph_page zeph_filter zeph_params zeph_dsp zeph_dshow
    strmiids ole32 oleaut32 uuid winmm user32 gdi32 advapi32 comdlg32 comctl32 shlwapi)

  set(plate ${CMAKE_CURRENT_BINARY_DIR}/${name}_plate.bmp)
  add_custom_command(OUTPUT ${plate}
    COMMAND ${Python3_EXECUTABLE} ${ZEPH_PLATE_ART} ${name} ${plate} ${P_PLATE_SKIN}
    DEPENDS ${ZEPH_PLATE_ART} ${ZEPH_RASTER}
    COMMENT "Drawing the name plate of ${name}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.rc)
  zeph_effect_resource_script(${rc} ${name} ${D_PAGES} "${D_PAGE2_TITLE}" ${D_PLATE_ID} ${plate})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${plate})
  file(GLOB own_rc CONFIGURE_DEPENDS ${dir}/*.rc)
  add_library(${name}_module OBJECT ${dir}/plugin.cpp ${rc} ${own_rc} ${plate})
  target_link_libraries(${name}_module PUBLIC ${name}_core)
  zeph_pack_version(${name}_module ${name}.dll "${name} effect plug-in")

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_module> ${ZEPH_EFFECT_PLUGIN_MODULE_SOURCE}
    ${ZEPH_EFFECT_PLUGIN_DEF_FILE})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} ZEPH_PLUGIN_DIR ${dir}
    ZEPH_PLUGIN_ROWS ${P_ROWS} ZEPH_PLUGIN_VIEW ${P_VIEW})
  target_link_libraries(${name} PRIVATE ${name}_core)
  # Only the .def file's names leave the DLL.
  target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols)
  set_property(GLOBAL APPEND PROPERTY ZEPH_PLUGINS ${name})
endfunction()

# zeph_add_plugin_descriptors(<target>)
#   Compiles the descriptor.cpp of every plug-in add_effect_plugin built (global property
#   ZEPH_PLUGINS, in its order) into <target> and puts built_plugins.inc on its include path: one
#   line `ZEPH_PLUGIN(<Name>)` per plug-in, for a table of their descriptors `k<Name>`:
#     #define ZEPH_PLUGIN(Name) &k##Name,
#     const PluginDescriptor* const kAll[] = {
#     #include "built_plugins.inc"
#     };
#   Call it after the effects' folders, where ZEPH_PLUGINS is complete.
function(zeph_add_plugin_descriptors target)
  get_property(plugins GLOBAL PROPERTY ZEPH_PLUGINS)
  set(table "")
  foreach(plugin ${plugins})
    get_target_property(dir ${plugin} ZEPH_PLUGIN_DIR)
    target_sources(${target} PRIVATE ${dir}/descriptor.cpp)
    string(APPEND table "ZEPH_PLUGIN(${plugin})\n")
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_plugins)
  file(CONFIGURE OUTPUT ${folder}/built_plugins.inc CONTENT "${table}")
  target_include_directories(${target} PRIVATE ${folder} ${ZEPH_FRAMEWORK_DIR})
endfunction()

# zeph_add_plugin_views(<target>)
#   Puts built_plugin_views.h on <target>'s include path: the program and interface headers of
#   every plug-in add_effect_plugin built, and the list macro ZEPH_BUILT_PLUGIN_VIEWS(X), one
#   X(<Name>, <rows>, <view>) per plug-in in ZEPH_PLUGINS' order, for a table of each plug-in's rows
#   and the client view of its groups. Call it after the effects' folders.
function(zeph_add_plugin_views target)
  get_property(plugins GLOBAL PROPERTY ZEPH_PLUGINS)
  set(text "// Made by zeph_add_plugin_views (cmake/EffectPlugin.cmake).\n#pragma once\n")
  set(list "#define ZEPH_BUILT_PLUGIN_VIEWS(X)")
  foreach(plugin ${plugins})
    get_target_property(dir ${plugin} ZEPH_PLUGIN_DIR)
    get_target_property(rows ${plugin} ZEPH_PLUGIN_ROWS)
    get_target_property(view ${plugin} ZEPH_PLUGIN_VIEW)
    get_filename_component(stem ${dir} NAME)
    if(NOT EXISTS ${dir}/${stem}_interface.h)
      message(FATAL_ERROR "${dir}: no ${stem}_interface.h, the client view ${view} of ${plugin}'s groups")
    endif()
    string(APPEND text "#include \"${dir}/${stem}_program.h\"\n#include \"${dir}/${stem}_interface.h\"\n")
    string(APPEND list " X(${plugin}, ${rows}, ${view})")
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_views)
  file(CONFIGURE OUTPUT ${folder}/built_plugin_views.h CONTENT "${text}${list}\n")
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
