# GoogleTest built for the target from Debian's sources, and the helper that adds a test program
# run by ctest through Wine.
set(ZEPH_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZEPH_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# zeph_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [X11] [DESKTOP] [TIMEOUT <s>]
#               [DEPENDS <targets...>])
#   X11: the program needs a real display (run under Xvfb with Wine's X11 driver); implies DESKTOP.
#   DESKTOP: the program shows windows or its result depends on focus, activation, real input,
#            the cursor or timers; it takes the desktop lock (tests/README.md).
# The environment of a test program run by scripts/wine-run.sh: its exit status said on failure,
# and the stacks of its processes said a minute before its timeout (three quarters into a short
# one), late enough that a slow but healthy program on a loaded machine is left alone (ctest's
# --timeout 600 of the test command when it sets none).
function(_zeph_test_watch_env out timeout)
  if(NOT timeout)
    set(timeout 600)
  endif()
  if(timeout GREATER_EQUAL 240)
    math(EXPR report "${timeout} - 60")
  else()
    math(EXPR report "${timeout} * 3 / 4")
  endif()
  set(${out} "ZEPH_WINE_STATUS=1;ZEPH_HANG_REPORT_S=${report}" PARENT_SCOPE)
endfunction()

function(zeph_add_test)
  cmake_parse_arguments(T "X11;DESKTOP" "NAME;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  # The test kit's headers (tests/kit), for every test in both builds.
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/kit)
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # A program that fails says its exit status (scripts/wine-run.sh), also when it printed nothing;
  # one that hangs says where, before its timeout.
  _zeph_test_watch_env(env "${T_TIMEOUT}")
  if(T_X11)
    list(APPEND env "ZEPH_WINE_X11=1")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_X11 OR T_DESKTOP)
    zeph_desktop_tests(${T_NAME})
  endif()
endfunction()

# zeph_desktop_tests(<tests...>): the tests take the desktop lock, one at a time on the test
# desktops (for tests made by add_test; zeph_add_test's DESKTOP does the same). Further locks
# must be appended (set_property(TEST <t> APPEND PROPERTY RESOURCE_LOCK ...)); one that replaces
# the list fails the configuration.
function(zeph_desktop_tests)
  foreach(t ${ARGN})
    set_property(TEST ${t} APPEND PROPERTY RESOURCE_LOCK desktop)
    # Checked once the folder's CMakeLists.txt is read (a deferred call's arguments are read late).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _zeph_check_desktop_lock [[${t}]])")
  endforeach()
endfunction()

function(_zeph_check_desktop_lock t)
  get_test_property(${t} RESOURCE_LOCK locks)
  if(NOT "desktop" IN_LIST locks)
    message(FATAL_ERROR "test ${t} lost its desktop lock (RESOURCE_LOCK is now \"${locks}\"): "
                        "add further locks with set_property(TEST ${t} APPEND PROPERTY RESOURCE_LOCK ...)")
  endif()
endfunction()

# Adds every direct child folder of the current source folder that has a CMakeLists.txt. The build
# checks the glob again on every run, so a new folder (a new effect) is configured by an
# incremental build.
function(zeph_add_child_dirs)
  file(GLOB lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file ${lists})
    get_filename_component(child ${list_file} DIRECTORY)
    add_subdirectory(${child})
  endforeach()
endfunction()

# zeph_add_plugin_tests(<program> <prefix> [TIMEOUT <s>])
#   One ctest entry <prefix>_<plug-in> per plug-in of ZEPH_PLUGINS, running <program>'s cases of
#   that plug-in (gtest parameter name = plug-in name), so that they run side by side. Each holds
#   the plug-in's per-user settings lock (user_settings_<plug-in>).
function(zeph_add_plugin_tests program prefix)
  cmake_parse_arguments(T "" "TIMEOUT" "" ${ARGN})
  get_property(plugins GLOBAL PROPERTY ZEPH_PLUGINS)
  foreach(plugin ${plugins})
    add_test(NAME ${prefix}_${plugin} COMMAND ${program} --gtest_filter=*/${plugin}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    _zeph_test_watch_env(env "${T_TIMEOUT}")
    set_tests_properties(${prefix}_${plugin} PROPERTIES RESOURCE_LOCK user_settings_${plugin} ENVIRONMENT "${env}")
    if(T_TIMEOUT)
      set_tests_properties(${prefix}_${plugin} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endif()
  endforeach()
endfunction()

# The effects' tests, one call for a folder (zeph_effect_tests).
include(${CMAKE_CURRENT_LIST_DIR}/EffectTests.cmake)
