# The native build (Linux, clang or g++): the Win32-free libraries and their unit tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, every finding fatal. With clang also the fuzz
# targets (libFuzzer), which ctest replays over their committed corpus and runs for a fixed number
# of executions from a fixed seed (scripts/fuzz.sh runs them longer).
#
# A folder joins by one line in ZEPH_NATIVE_DIRS; inside it the Win32-free targets come first and
# `if(ZEPH_NATIVE) return() endif()` ends the file before the rest. Effects join through
# add_effect_plugin, which builds natively only their <Name>_dsp library.
set(ZEPH_NATIVE_DIRS
  framework/dsp
  framework/files
  framework/params
  controls/logic
  platform/forms
  setup/script
  effects
  tools/zephhost
  tests/framework/dsp
  tests/effects
  tests/controls/logic
  tests/framework/params
  tests/setup
  tests/fuzz)

set(ZEPH_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(${ZEPH_SANITIZERS} -fno-omit-frame-pointer -g)
add_link_options(${ZEPH_SANITIZERS})

set(ZEPH_FUZZ OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ZEPH_FUZZ ON)
  # Coverage feedback for the fuzzers from every library they call.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Executions of the fixed-seed run of each fuzz target in ctest.
set(ZEPH_FUZZ_RUNS 20000 CACHE STRING "executions of each fuzz target's fixed-seed run in ctest")

# zeph_add_fuzz(NAME <name> SOURCES <files...> [LIBS <libs...>])
#   Builds fuzz_<name> from the sources with libFuzzer. Its seed corpus is the folder
#   <current source folder>/<name>/corpus (committed). Two ctest entries: fuzz_<name>_corpus
#   replays the corpus, fuzz_<name>_run makes the fixed-seed run from it (new inputs and findings
#   go to <build>/fuzz/<name>, never into the committed corpus).
set(ZEPH_FUZZ_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/run_fuzz.sh)
function(zeph_add_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ZEPH_FUZZ)
    return()
  endif()
  set(target fuzz_${F_NAME})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${F_NAME}/corpus)
  set(work ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
  add_test(NAME ${target}_corpus COMMAND bash ${ZEPH_FUZZ_RUNNER} replay $<TARGET_FILE:${target}> ${corpus} ${work})
  add_test(NAME ${target}_run
    COMMAND bash ${ZEPH_FUZZ_RUNNER} run $<TARGET_FILE:${target}> ${corpus} ${work} ${ZEPH_FUZZ_RUNS})
endfunction()
