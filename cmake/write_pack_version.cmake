# Writes the pack's version header (cmake/PackVersion.cmake runs it at every build).
#   cmake -DSOURCE_DIR=<repo> -DOUT=<header> -DMAJOR=<n> -DMINOR=<n> [-DBUILD_NUMBER=<n>] -P write_pack_version.cmake
set(build "${BUILD_NUMBER}")
if(build STREQUAL "")
  find_program(GIT_EXECUTABLE git)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${SOURCE_DIR}
      OUTPUT_VARIABLE build RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
      set(build "")
    endif()
  endif()
endif()
if(NOT build MATCHES "^[0-9]+$")
  message(STATUS "No git history and no ZEPH_BUILD_NUMBER: the pack's build number is 0")
  set(build 0)
endif()
# The file version's least significant double word is the whole build number: two words of it.
math(EXPR high "(${build} >> 16) & 65535")
math(EXPR low "${build} & 65535")
math(EXPR minor_text "${MINOR}")
if(minor_text LESS 10)
  set(minor_text "0${minor_text}")
endif()
set(text "${MAJOR}.${minor_text}.${build}")
file(CONFIGURE OUTPUT ${OUT} CONTENT "// The pack's version, written at build time by cmake/write_pack_version.cmake.
#pragma once
#define ZEPH_VERSION_MAJOR ${MAJOR}
#define ZEPH_VERSION_MINOR ${MINOR}
#define ZEPH_VERSION_BUILD ${build}
#define ZEPH_VERSION_WORDS ${MAJOR},${MINOR},${high},${low}
// As the Info dialog shows it (\"%i.%02i.%i\").
#define ZEPH_VERSION_TEXT \"${text}\"
")
