# Shared rules for the project's own targets: warnings are errors, unity
# builds for the libraries, one GoogleTest executable per module.

function(kelvast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# kelvast_add_gtest(<test executable>)
# Registers a GoogleTest executable with CTest as KELVAST_TEST_SHARDS entries,
# each running one shard of its tests in one process. A process per test case
# costs a sanitizer start-up each time; a few shards per executable keep the
# cores busy at a fraction of that.
set(KELVAST_TEST_SHARDS 4 CACHE STRING "CTest entries (GoogleTest shards) per test executable")
function(kelvast_add_gtest target)
  math(EXPR last "${KELVAST_TEST_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${target}/${index})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${KELVAST_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# kelvast_module(<target> DEPS <libs...>)
# Builds every .cpp of the calling folder into a static library and, when
# the folder has tests/, every .cpp there into <folder>_tests.
function(kelvast_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A module whose first sources have not arrived yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  else()
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    kelvast_warnings(${target})
  endif()

  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(QUORVEL_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(NOT test_sources)
      return()
    endif()
    set(test_target ${folder}_tests)
    add_executable(${test_target} ${test_sources})
    target_link_libraries(${test_target} PRIVATE ${target} ${ARG_TEST_DEPS}
      KelvastTestMain GTest::gmock Qt6::Test)
    target_compile_definitions(${test_target} PRIVATE
      KELVAST_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    set_target_properties(${test_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    kelvast_warnings(${test_target})
    kelvast_add_gtest(${test_target})
  endif()
endfunction()
