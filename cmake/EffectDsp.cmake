# zeph_add_effect_dsp(<folder> [<out-var>])
#   Makes <Name>_dsp, the Win32-free part of the effect in <folder> (effects/<name>/), from the
#   files named by the kit's convention: <name>_program.h (the program record), <name>_derive.h/.cpp
#   (Derive(program, sampleRateHz) -> settings), <name>_dsp.h/.cpp (the signal processing: its plain
#   loop, the baseline) and, where it has wide builds, <name>_kernels*.h/.cpp (framework/dsp/simd/).
#   They may include only the C++ standard library, framework/dsp/ and the Win32-free mapping code,
#   so the same call serves the cross build and a native build. <Name> is the descriptor's name
#   (cmake/EffectDescriptor.cmake). The library is INTERFACE while the folder holds headers only.
#   Sets <out-var>, when given, to the files it took, so that the plug-in leaves them out.
#   The effect's parameter rows (the `kRows` table of <name>_program.h, in its namespace) are
#   recorded in the global properties ZEPH_EFFECT_DSP_LIBS, ZEPH_EFFECT_ROW_HEADERS and
#   ZEPH_EFFECT_ROW_TABLES, for the tests that run over every effect's rows (the text fuzzer).
#   Every build of a block routine must round as its baseline does, so no multiply and add are fused
#   anywhere in the library (-ffp-contract=off). The kernels are loops over independent frames that
#   compute every term and then choose; with trapping maths assumed the compiler would keep the
#   choices as branches and leave the loops unvectorised, so they are built without it (no value
#   changes: only finite terms are evaluated that the code then chooses between).
include(${CMAKE_CURRENT_LIST_DIR}/EffectDescriptor.cmake)

function(zeph_add_effect_dsp folder)
  get_filename_component(stem ${folder} NAME)
  zeph_read_descriptor(${folder} D)
  # The plug-in of the folder, for its tests (zeph_effect_tests).
  set_property(GLOBAL PROPERTY ZEPH_EFFECT_NAME_${stem} ${D_NAME})
  file(GLOB files CONFIGURE_DEPENDS
    ${folder}/${stem}_program.h
    ${folder}/${stem}_derive.h ${folder}/${stem}_derive.cpp
    ${folder}/${stem}_dsp.h ${folder}/${stem}_dsp.cpp
    ${folder}/${stem}_kernels*.h ${folder}/${stem}_kernels*.cpp)
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    add_library(${D_NAME}_dsp STATIC ${files})
    target_compile_options(${D_NAME}_dsp PRIVATE -ffp-contract=off)
    set(kernels ${sources})
    list(FILTER kernels INCLUDE REGEX "_kernels[^/]*\\.cpp$")
    if(kernels)
      set_source_files_properties(${kernels} PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
    endif()
    target_include_directories(${D_NAME}_dsp PUBLIC ${folder})
    target_link_libraries(${D_NAME}_dsp PUBLIC zeph_dsp zeph_param_mapping)
  else()
    add_library(${D_NAME}_dsp INTERFACE ${files})
    target_include_directories(${D_NAME}_dsp INTERFACE ${folder})
    target_link_libraries(${D_NAME}_dsp INTERFACE zeph_dsp zeph_param_mapping)
  endif()
  if(ARGC GREATER 1)
    set(${ARGV1} ${files} PARENT_SCOPE)
  endif()
  _zeph_record_effect_rows(${folder}/${stem}_program.h ${D_NAME})
endfunction()

# The namespace of the first `kRows[` table of a program header: the last namespace opened before it.
function(_zeph_record_effect_rows header name)
  if(NOT EXISTS ${header})
    return()
  endif()
  file(READ ${header} text)
  string(FIND "${text}" "kRows[" at)
  if(at LESS 0)
    return()
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "namespace [A-Za-z_][A-Za-z_0-9]* {" opened "${before}")
  if(NOT opened)
    return()
  endif()
  list(GET opened -1 last)
  string(REGEX REPLACE "namespace ([A-Za-z_0-9]+) {" "\\1" ns "${last}")
  get_filename_component(file ${header} NAME)
  set_property(GLOBAL APPEND PROPERTY ZEPH_EFFECT_DSP_LIBS ${name}_dsp)
  set_property(GLOBAL APPEND PROPERTY ZEPH_EFFECT_ROW_HEADERS ${file})
  set_property(GLOBAL APPEND PROPERTY ZEPH_EFFECT_ROW_TABLES ${ns}::kRows)
endfunction()
