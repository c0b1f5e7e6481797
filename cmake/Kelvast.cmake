# Shared rules for the project's own targets: warnings are errors, unity
# builds for the libraries, one GoogleTest executable per module.

function(kelvast_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# kelvast_precompiled_headers(<target> <set>)
# Gives <target> one of the precompiled header sets of cmake/pch/ (Core,
# Widgets, Tests, WidgetsTests). Each set is compiled once per tree by a
# donor target and reused (REUSE_FROM) by every target of the set, so the
# standard library, Qt and nlohmann-json are parsed a few times per tree
# instead of once per compile job. GCC accepts a PCH only when it was built
# with the same code-generation flags: static libraries (-fPIC) and
# executables (-fPIE) have a donor each. The flags that differ between
# targets (their own -D and -I) do not reach the headers of the sets.
# The fuzz tree (clang, a handful of targets) goes without, and
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns them off anywhere.
function(kelvast_precompiled_headers target set)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR QUORVEL_FUZZ)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(donor KelvastPch${set}Program)
  else()
    set(donor KelvastPch${set})
  endif()
  if(NOT TARGET ${donor})
    if(type STREQUAL "EXECUTABLE")
      add_executable(${donor} ${PROJECT_SOURCE_DIR}/cmake/pch/DonorMain.cpp)
    else()
      add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/Donor.cpp)
    endif()
    set(libraries Qt6::Core nlohmann_json::nlohmann_json)
    if(set MATCHES "Widgets")
      list(APPEND libraries Qt6::Widgets)
    endif()
    if(set MATCHES "Tests")
      list(APPEND libraries GTest::gmock)
    endif()
    target_link_libraries(${donor} PRIVATE ${libraries})
    target_include_directories(${donor} PRIVATE ${PROJECT_SOURCE_DIR})
    target_precompile_headers(${donor} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${set}.h)
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    kelvast_warnings(${donor})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# kelvast_add_gtest(<test executable>)
# Registers a GoogleTest executable with CTest as shards, each running its
# share of the tests in one process: a process per test case costs a
# sanitizer start-up each time; a few shards per executable keep the cores
# busy at a fraction of that. GoogleTest deals the tests out by their order,
# so a test added anywhere lands in some shard.
#
# Most executables get KELVAST_TEST_SHARDS. The ones whose tests take long
# get as many as keep every entry near KELVAST_TEST_ENTRY_SECONDS, from the
# measured time of the whole executable (KELVAST_TEST_SECONDS_<name>,
# seconds of test time on a loaded two-core checked run, ctest's own
# per-test times added up; docs/building.md, "Tests"), so that two cores
# stay busy to the end of the run and no long entry starts last. The same
# figure gives each entry its COST, which orders the run where no earlier
# run left its times (a clean clone): the longest entries start first.
#
# No entry holds a lock: as root each test program runs in a mount
# namespace of its own (testsupport/TestMain.cpp), so no test sees another
# program's mounts, and the tests that attach loop devices take them one at
# a time among themselves (`runInMountNamespace`).
set(KELVAST_TEST_SHARDS 4 CACHE STRING "CTest entries (GoogleTest shards) per test executable")
set(KELVAST_TEST_ENTRY_SECONDS 20 CACHE STRING "Test time of one CTest entry the shard counts aim at")
set(KELVAST_TEST_SECONDS_quorvel_tests 400)
set(KELVAST_TEST_SECONDS_KelvastCloud_tests 40)
function(kelvast_add_gtest target)
  set(shards ${KELVAST_TEST_SHARDS})
  set(cost 0)
  if(DEFINED KELVAST_TEST_SECONDS_${target})
    math(EXPR shards "(${KELVAST_TEST_SECONDS_${target}} + ${KELVAST_TEST_ENTRY_SECONDS} - 1) / ${KELVAST_TEST_ENTRY_SECONDS}")
    if(shards LESS KELVAST_TEST_SHARDS)
      set(shards ${KELVAST_TEST_SHARDS})
    endif()
    math(EXPR cost "${KELVAST_TEST_SECONDS_${target}} / ${shards}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name ${target}/${index})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    if(cost GREATER 0)
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# kelvast_unity(<target> <number of sources>)
# Unity build in batches of at most KELVAST_UNITY_BATCH sources, the batches
# of a target of equal size. A batch is cheaper per source the larger it is:
# every batch compiles the inline functions and templates its files share
# once more (KelvastCore, 46 files, in one batch 61 s of CPU, in three
# 87 s), so a module stays one job up to 60 sources and only a larger one is
# split, before one job would run alone at the end of a build on two cores.
#
# An optional third argument lowers the most sources per batch for a target
# whose sources are heavy to compile together: the application's widget
# tests need about 90 MB of memory per source in a checked batch (58 of them
# took 5.2 GB), so they go in batches that stay near 2 GB.
set(KELVAST_UNITY_BATCH 60 CACHE STRING "Most sources in one unity batch")
function(kelvast_unity target count)
  set(most ${KELVAST_UNITY_BATCH})
  if(ARGC GREATER 2 AND ARGV2 LESS most)
    set(most ${ARGV2})
  endif()
  math(EXPR batches "(${count} + ${most} - 1) / ${most}")
  if(batches LESS 1)
    set(batches 1)
  endif()
  math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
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
    list(LENGTH sources count)
    kelvast_unity(${target} ${count})
    kelvast_warnings(${target})
    kelvast_precompiled_headers(${target} Core)
  endif()

  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  # The include check (scripts/check-layers.py) takes the engines' order from
  # these link lines.
  set_property(GLOBAL APPEND PROPERTY KELVAST_MODULES ${target})
  set_property(GLOBAL PROPERTY KELVAST_MODULE_FOLDER_${target} ${folder})
  set_property(GLOBAL PROPERTY KELVAST_MODULE_DEPS_${target} ${ARG_DEPS})
  if(QUORVEL_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(NOT test_sources)
      return()
    endif()
    set(test_target ${folder}_tests)
    add_executable(${test_target} ${test_sources})
    target_link_libraries(${test_target} PRIVATE ${target} ${ARG_TEST_DEPS}
      KelvastTestMain GTest::gmock Qt6::Test)
    # Relative to the source tree's root (testsupport/TestPaths.h).
    file(RELATIVE_PATH module_folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${test_target} PRIVATE
      KELVAST_TEST_DATA="${module_folder}/tests/data")
    list(LENGTH test_sources count)
    kelvast_unity(${test_target} ${count})
    kelvast_warnings(${test_target})
    kelvast_precompiled_headers(${test_target} Tests)
    kelvast_add_gtest(${test_target})
  endif()
endfunction()

# kelvast_fuzz_target(<name> <libraries>...)
# The libFuzzer target fuzz_<name> of the calling fuzz/ folder, built from
# fuzz_<name>.cpp (QUORVEL_FUZZ=ON, clang only); scripts/fuzz.sh runs it.
function(kelvast_fuzz_target name)
  add_executable(fuzz_${name} fuzz_${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  kelvast_warnings(fuzz_${name})
endfunction()
