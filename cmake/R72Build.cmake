# Compiler settings shared by every target of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(R72_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(R72_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "R72_FUZZ needs clang: configure with CXX=clang++ CC=clang")
  endif()
  # Everything is built with coverage for the fuzzer; only the fuzz
  # targets link the libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# r72_library(NAME SOURCES...): a subsystem library. Headers are found
# from the project root, as "host/window.h" or "resource/archive.h".
function(r72_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# What every test program finds in its environment: the binaries it runs
# and the leak checker's suppressions for the system libraries.
set(R72_TEST_ENVIRONMENT
  "R72_TOOL=$<TARGET_FILE:r72tool>"
  "R72_ENGINE=$<TARGET_FILE:r72>"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
if(R72_SANITIZE)
  # Libraries stay loaded to the end (see keep_libraries_loaded.c); the
  # sanitizer runtime need not come first, as the preload comes before it.
  list(APPEND R72_TEST_ENVIRONMENT
    "LD_PRELOAD=$<TARGET_FILE:r72_keep_libraries_loaded>"
    "ASAN_OPTIONS=verify_asan_link_order=0")
endif()

# r72_test(NAME SOURCES... LIBS libs...): one GoogleTest program, its
# tests registered with CTest.
function(r72_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    R72_SOURCE_DIR="${PROJECT_SOURCE_DIR}" R72_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_LIST ${name}_TESTS)
  if(R72_SANITIZE)
    add_dependencies(${name} r72_keep_libraries_loaded)
  endif()
  # The environment is set once the tests are discovered: handed through
  # gtest_discover_tests, a list loses every entry after the first.
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(GENERATE OUTPUT ${file} CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${R72_TEST_ENVIRONMENT}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# r72_fuzz_target(NAME SOURCE LIBS... [SEEDS FOLDER]): a fuzz entry point.
# With R72_FUZZ it becomes a libFuzzer program; otherwise it is built with a
# small driver that feeds it every file of its seed folders
# (tests/fuzz/seeds/NAME unless SEEDS names another, and the same name
# under the build's tests/fuzz/seeds), and that run is a test.
function(r72_fuzz_target name source)
  cmake_parse_arguments(F "" "SEEDS" "" ${ARGN})
  if(NOT F_SEEDS)
    set(F_SEEDS ${name})
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${F_UNPARSED_ARGUMENTS})
  if(R72_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp)
    add_test(NAME fuzz_seeds.${name}
             COMMAND ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/seeds/${F_SEEDS}
                     ${CMAKE_CURRENT_BINARY_DIR}/seeds/${F_SEEDS})
    set_tests_properties(fuzz_seeds.${name} PROPERTIES ENVIRONMENT "${R72_TEST_ENVIRONMENT}")
    if(R72_SANITIZE)
      add_dependencies(${name} r72_keep_libraries_loaded)
    endif()
  endif()
endfunction()

# r72_module(TARGET NAME [ENGINE_SYMBOLS] SOURCES...): an optional part of
# the engine built as the shared module r72-NAME.so beside the engine
# binary, loaded on first use through host/module_loader.h. Only the entry
# function marked R72_MODULE_ENTRY is exported. With ENGINE_SYMBOLS the
# module calls functions of the engine binary that loads it.
function(r72_module target name)
  cmake_parse_arguments(M "ENGINE_SYMBOLS" "" "" ${ARGN})
  add_library(${target} MODULE ${M_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME r72-${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # Every symbol the module uses must come from the libraries it links, so
  # that loading it cannot fail half-way (the sanitizer runtimes are
  # resolved from the program).
  if(NOT M_ENGINE_SYMBOLS AND NOT R72_SANITIZE AND NOT R72_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
