# zeph_effect_tests([FOLDER <dir>] [EFFECT_SOURCES <files...>] [DSP_TIMEOUT <s>]
#                   [DSP_OPTIONS <flags...>] [PAGE_LOCKS <locks...>])
#   The tests of one effect: the folder tests/effects/<name>/ (FOLDER, the calling folder when not
#   given) holds the tests of effects/<name>/, the plug-in <Name> its descriptor names. Its files
#   are found by name, each kind one program of its files <name>_<kind>*_test.cpp:
#     <name>_dsp_test     the derive step and the DSP on <Name>_dsp alone (Win32-free: built in the
#                         native build too), with EFFECT_SOURCES (files of effects/<name>/) and the
#                         compile flags DSP_OPTIONS; its ctest timeout DSP_TIMEOUT when given;
#     <name>_params_test  the parameter object on <Name>_core and the parameter test kit;
#     <name>_graph_test   the built DLL in Wine's graph (its filters read the plug-in's per-user
#                         settings);
#     <name>_page_test    the pages with the whole plug-in compiled in (the page factory, the
#                         templates and the name plate live in the program itself), on the page
#                         test kit: a desktop test with message boxes recorded.
#   The graph and page tests hold the plug-in's per-user settings lock user_settings_<Name>; the
#   page test also PAGE_LOCKS (user_settings_Globals for a page that reads the pack's switches).
#   tests/effects/ calls it for each folder without a CMakeLists.txt of its own; a folder that
#   needs an option has a CMakeLists.txt of the one call.
function(zeph_effect_tests)
  cmake_parse_arguments(T "" "FOLDER;DSP_TIMEOUT" "EFFECT_SOURCES;DSP_OPTIONS;PAGE_LOCKS" ${ARGN})
  if(NOT T_FOLDER)
    set(T_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(stem ${T_FOLDER} NAME)
  get_property(name GLOBAL PROPERTY ZEPH_EFFECT_NAME_${stem})
  if(NOT name)
    message(FATAL_ERROR "${T_FOLDER}: no effect effects/${stem}/ for these tests")
  endif()
  set(effect_dir ${PROJECT_SOURCE_DIR}/effects/${stem})

  foreach(kind dsp params graph page)
    file(GLOB ${kind}_sources CONFIGURE_DEPENDS ${T_FOLDER}/${stem}_${kind}_test.cpp
      ${T_FOLDER}/${stem}_${kind}_*_test.cpp)
    list(SORT ${kind}_sources)
  endforeach()

  if(dsp_sources)
    set(extra "")
    foreach(file ${T_EFFECT_SOURCES})
      list(APPEND extra ${effect_dir}/${file})
    endforeach()
    set(timeout "")
    if(T_DSP_TIMEOUT)
      set(timeout TIMEOUT ${T_DSP_TIMEOUT})
    endif()
    zeph_add_test(NAME ${stem}_dsp_test SOURCES ${dsp_sources} ${extra} LIBS ${name}_dsp ${timeout})
    if(T_DSP_OPTIONS)
      target_compile_options(${stem}_dsp_test PRIVATE ${T_DSP_OPTIONS})
    endif()
  endif()
  if(ZEPH_NATIVE)
    return()
  endif()

  if(params_sources)
    zeph_add_test(NAME ${stem}_params_test SOURCES ${params_sources} LIBS ${name}_core zeph_params_test_support)
  endif()
  if(graph_sources)
    zeph_add_test(NAME ${stem}_graph_test SOURCES ${graph_sources}
      LIBS ${name}_core zeph_plugin_graph_testkit DEPENDS ${name} TIMEOUT 120)
    set_property(TEST ${stem}_graph_test APPEND PROPERTY RESOURCE_LOCK user_settings_${name})
  endif()
  if(page_sources)
    set(under_test zeph_${stem}_under_test)
    add_library(${under_test} INTERFACE)
    target_sources(${under_test} INTERFACE $<TARGET_OBJECTS:${name}_module>)
    target_link_libraries(${under_test} INTERFACE ${name}_core)
    zeph_add_test(NAME ${stem}_page_test DESKTOP SOURCES ${page_sources}
      LIBS ${under_test} zeph_page_test_support zephctrl_logic strmiids ole32 uuid TIMEOUT 120)
    foreach(lock user_settings_${name} ${T_PAGE_LOCKS})
      set_property(TEST ${stem}_page_test APPEND PROPERTY RESOURCE_LOCK ${lock})
    endforeach()
    set_property(TEST ${stem}_page_test APPEND PROPERTY ENVIRONMENT "ZEPH_CTRL_MESSAGEBOX=record")
  endif()
endfunction()

# The effects' test folders below the calling folder: each child folder with a CMakeLists.txt is
# added (it calls zeph_effect_tests with its options), every other one gets zeph_effect_tests as it
# is. The glob is checked again on every build, so a new effect's test folder is configured by an
# incremental build.
function(zeph_add_effect_test_dirs)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  # Also seen again: a CMakeLists.txt that comes or goes in a folder.
  file(GLOB own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    if(NOT IS_DIRECTORY ${child})
      continue()
    endif()
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    else()
      zeph_effect_tests(FOLDER ${child})
    endif()
  endforeach()
endfunction()
