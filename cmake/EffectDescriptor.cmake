# zeph_read_descriptor(<folder> <name> <rows> <prefix>)
#   Takes the plug-in's constants from <folder>/descriptor.cpp through the compiler: builds
#   framework/descriptor_writer.cpp with that descriptor.cpp and <stem>_program.h on the build
#   machine and runs it, once per change of those files. <name> is the plug-in's name, whose
#   descriptor is `k<name>`; <rows> its parameter rows in the program header (e.g. gate::kRows).
#   Sets in the caller's scope:
#     <prefix>_NAME         the plug-in's name (field `name`), e.g. ZephDelay
#     <prefix>_PAGES        field `pageCount` (1 or 2)
#     <prefix>_PAGE2_TITLE  field `page2Title`, empty for nullptr
#     <prefix>_PLATE_ID     field `namePlateBitmapId`
#   A descriptor that does not compile, is not called k<name>, or holds a name, page count or
#   title the build cannot use stops the configure step with the compiler's or the writer's reason.
#   The conformance suite checks the built module's resources against the compiled descriptor.
set(ZEPH_DESCRIPTOR_WRITER ${CMAKE_CURRENT_LIST_DIR}/../framework/descriptor_writer.cpp)
set(ZEPH_DESCRIPTOR_HEADER ${CMAKE_CURRENT_LIST_DIR}/../framework/plugin_descriptor.h)
set(ZEPH_DESCRIPTOR_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/../framework ${CMAKE_CURRENT_LIST_DIR}/../framework/params
  ${CMAKE_CURRENT_LIST_DIR}/../framework/dsp ${CMAKE_CURRENT_LIST_DIR}/../platform/host)
if(CMAKE_CROSSCOMPILING)
  find_program(ZEPH_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
else()
  set(ZEPH_HOST_CXX ${CMAKE_CXX_COMPILER})
endif()

function(zeph_read_descriptor folder name rows prefix)
  get_filename_component(stem ${folder} NAME)
  set(inputs ${folder}/descriptor.cpp ${folder}/descriptor.h ${folder}/${stem}_program.h)
  foreach(input ${inputs})
    if(NOT EXISTS ${input})
      message(FATAL_ERROR "${folder}: no ${input}")
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
  set(work ${CMAKE_BINARY_DIR}/descriptors/${name})
  set(writer ${work}/descriptor_writer)
  set(written ${work}/descriptor.cmake)
  set(fresh TRUE)
  foreach(input ${inputs} ${ZEPH_DESCRIPTOR_WRITER} ${ZEPH_DESCRIPTOR_HEADER} ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    if(NOT EXISTS ${written} OR ${input} IS_NEWER_THAN ${written})
      set(fresh FALSE)
    endif()
  endforeach()
  if(NOT fresh)
    file(MAKE_DIRECTORY ${work})
    set(includes "")
    foreach(dir ${folder} ${ZEPH_DESCRIPTOR_INCLUDES})
      list(APPEND includes -I${dir})
    endforeach()
    execute_process(
      COMMAND ${ZEPH_HOST_CXX} -std=c++17 ${includes} -DZEPH_DESCRIPTOR=k${name} -DZEPH_NAME="${name}"
        -DZEPH_PROGRAM="${stem}_program.h" -DZEPH_ROWS=${rows} ${ZEPH_DESCRIPTOR_WRITER} ${folder}/descriptor.cpp
        -o ${writer}
      RESULT_VARIABLE failed ERROR_VARIABLE reason)
    if(failed)
      message(FATAL_ERROR "${folder}/descriptor.cpp: the descriptor k${name} with the rows ${rows} does not compile:\n${reason}")
    endif()
    execute_process(COMMAND ${writer} RESULT_VARIABLE failed OUTPUT_VARIABLE text ERROR_VARIABLE reason)
    if(failed)
      message(FATAL_ERROR "${folder}/descriptor.cpp: ${reason}")
    endif()
    file(WRITE ${written} "${text}")
  endif()
  include(${written})
  set(${prefix}_NAME ${ZEPH_DESCRIPTOR_NAME} PARENT_SCOPE)
  set(${prefix}_PAGES ${ZEPH_DESCRIPTOR_PAGES} PARENT_SCOPE)
  set(${prefix}_PAGE2_TITLE "${ZEPH_DESCRIPTOR_PAGE2_TITLE}" PARENT_SCOPE)
  set(${prefix}_PLATE_ID ${ZEPH_DESCRIPTOR_PLATE_ID} PARENT_SCOPE)
endfunction()
