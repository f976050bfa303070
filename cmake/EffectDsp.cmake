# zeph_add_effect_dsp(<folder> <name> <rows> [<out-var>])
#   Makes <name>_dsp, the Win32-free part of the effect in <folder> (effects/<stem>/), from the
#   files named by the kit's convention: <stem>_program.h (the program record and its rows <rows>),
#   <stem>_derive.h/.cpp (Derive(program, sampleRateHz) -> settings), <stem>_dsp.h/.cpp (the signal
#   processing: its plain loop, the baseline) and, where it has wide builds, <stem>_kernels*.h/.cpp
#   (framework/dsp/simd/). They may include only the C++ standard library, framework/dsp/ and the
#   Win32-free mapping code, so the same call serves the cross build and a native build. The three
#   headers must be there, and a file of the folder named like one of these parts but for another
#   stem stops the configure step: it would build into the plug-in alone and leave the native build
#   silently. The library is INTERFACE while the folder holds headers only. Sets <out-var>, when
#   given, to the files it took, so that the plug-in leaves them out.
#   The effect's rows are recorded in the global properties ZEPH_EFFECT_DSP_LIBS,
#   ZEPH_EFFECT_ROW_HEADERS and ZEPH_EFFECT_ROW_TABLES, for the tests that run over every effect's
#   rows (the text fuzzer), and its plug-in's name in ZEPH_EFFECT_NAME_<stem>, for its tests.
#   Every build of a block routine must round as its baseline does, so no multiply and add are fused
#   anywhere in the library (-ffp-contract=off). The kernels are loops over independent frames that
#   compute every term and then choose; with trapping maths assumed the compiler would keep the
#   choices as branches and leave the loops unvectorised, so they are built without it (no value
#   changes: only finite terms are evaluated that the code then chooses between).
include(${CMAKE_CURRENT_LIST_DIR}/EffectDescriptor.cmake)

function(zeph_add_effect_dsp folder name rows)
  get_filename_component(stem ${folder} NAME)
  # The plug-in of the folder, for its tests (zeph_effect_tests).
  set_property(GLOBAL PROPERTY ZEPH_EFFECT_NAME_${stem} ${name})
  set(parts ${stem}_program.h ${stem}_derive.h ${stem}_derive.cpp ${stem}_dsp.h ${stem}_dsp.cpp)
  foreach(header ${stem}_program.h ${stem}_derive.h ${stem}_dsp.h)
    if(NOT EXISTS ${folder}/${header})
      message(FATAL_ERROR "${folder}: no ${header}; an effect's signal processing is ${stem}_program.h, "
        "${stem}_derive.h/.cpp, ${stem}_dsp.h/.cpp and ${stem}_kernels*.h/.cpp")
    endif()
  endforeach()
  file(GLOB kernels CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/${stem}_kernels*.h ${folder}/${stem}_kernels*.cpp)
  list(APPEND parts ${kernels})
  file(GLOB named CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*_program.h ${folder}/*derive* ${folder}/*dsp*
    ${folder}/*kernel*)
  foreach(file ${named})
    list(FIND parts ${file} at)
    if(at LESS 0)
      message(FATAL_ERROR "${folder}/${file}: named like a part of the signal processing, but not one of "
        "${stem}_program.h, ${stem}_derive.h/.cpp, ${stem}_dsp.h/.cpp, ${stem}_kernels*.h/.cpp; it would "
        "build into the plug-in alone")
    endif()
  endforeach()
  set(files "")
  foreach(file ${parts})
    if(EXISTS ${folder}/${file})
      list(APPEND files ${folder}/${file})
    endif()
  endforeach()
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    add_library(${name}_dsp STATIC ${files})
    target_compile_options(${name}_dsp PRIVATE -ffp-contract=off)
    set(kernel_sources ${sources})
    list(FILTER kernel_sources INCLUDE REGEX "_kernels[^/]*\\.cpp$")
    if(kernel_sources)
      set_source_files_properties(${kernel_sources} PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
    endif()
    target_include_directories(${name}_dsp PUBLIC ${folder})
    target_link_libraries(${name}_dsp PUBLIC zeph_dsp zeph_param_mapping)
  else()
    add_library(${name}_dsp INTERFACE ${files})
    target_include_directories(${name}_dsp INTERFACE ${folder})
    target_link_libraries(${name}_dsp INTERFACE zeph_dsp zeph_param_mapping)
  endif()
  if(ARGC GREATER 3)
    set(${ARGV3} ${files} PARENT_SCOPE)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZEPH_EFFECT_DSP_LIBS ${name}_dsp)
  set_property(GLOBAL APPEND PROPERTY ZEPH_EFFECT_ROW_HEADERS ${stem}_program.h)
  set_property(GLOBAL APPEND PROPERTY ZEPH_EFFECT_ROW_TABLES ${rows})
endfunction()
