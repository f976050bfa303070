# The pack's version, one source for every binary of the pack: the release number below and a
# build number that grows with every commit (the commits reachable from HEAD), so that a newer
# build of the pack is a newer file version and the setup's version rule replaces what is older.
# Without git history (a source archive) the build number is ZEPH_BUILD_NUMBER, 0 when unset.
#   zeph_pack_version(<target> <file name> <description>)
#     gives <target> a version resource (file and product version <major>.<minor>.<build>,
#     shown by the editors' Info dialog as "1.00.<build>").
set(ZEPH_RELEASE_MAJOR 1)
set(ZEPH_RELEASE_MINOR 0)
set(ZEPH_RELEASE_TEXT "${ZEPH_RELEASE_MAJOR}.${ZEPH_RELEASE_MINOR}")
set(ZEPH_BUILD_NUMBER "" CACHE STRING "Build number of the pack's version when the source has no git history")
set(ZEPH_VERSION_DIR ${CMAKE_BINARY_DIR}/version)
set(ZEPH_VERSION_HEADER ${ZEPH_VERSION_DIR}/zeph_version.h)
set(ZEPH_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/write_pack_version.cmake)

if(NOT ZEPH_NATIVE)
  # Runs at every build; the header is rewritten only when the number changes, so an unchanged
  # version rebuilds nothing.
  add_custom_target(zeph_version
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${ZEPH_VERSION_HEADER}
            -DMAJOR=${ZEPH_RELEASE_MAJOR} -DMINOR=${ZEPH_RELEASE_MINOR} -DBUILD_NUMBER=${ZEPH_BUILD_NUMBER}
            -P ${ZEPH_VERSION_SCRIPT}
    BYPRODUCTS ${ZEPH_VERSION_HEADER}
    COMMENT "The pack's version"
    VERBATIM)
endif()

function(zeph_pack_version target file description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type VFT_APP)
  else()
    set(file_type VFT_DLL)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT [=[// Made by zeph_pack_version (cmake/PackVersion.cmake).
#pragma code_page(65001)
#include <windows.h>
#include "zeph_version.h"

VS_VERSION_INFO VERSIONINFO
FILEVERSION ZEPH_VERSION_WORDS
PRODUCTVERSION ZEPH_VERSION_WORDS
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE @file_type@
FILESUBTYPE 0
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904B0"
        BEGIN
            VALUE "CompanyName", "pernitode"
            VALUE "FileDescription", "@description@"
            VALUE "FileVersion", ZEPH_VERSION_TEXT
            VALUE "InternalName", "@target@"
            VALUE "OriginalFilename", "@file@"
            VALUE "ProductName", "Zeph-Line Plug-Ins"
            VALUE "ProductVersion", ZEPH_VERSION_TEXT
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
]=] @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ZEPH_VERSION_HEADER})
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE ${ZEPH_VERSION_DIR})
  add_dependencies(${target} zeph_version)
endfunction()
