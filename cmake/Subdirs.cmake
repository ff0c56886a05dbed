# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
# Library targets link by name, so the order of folders does not matter.
function(add_subdirs_with_cmake dir)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# golf_test(NAME [THREADS] SOURCES... LIBS libs...) builds one GoogleTest program and registers its
# cases. THREADS marks a program whose code runs threads (label "threads": the tsan preset runs those).
# ENVIRONMENT VAR=VALUE sets one variable for every case of the program.
function(golf_test name)
  cmake_parse_arguments(T "THREADS" "ENVIRONMENT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} golf_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  set(properties TIMEOUT 300)
  if(T_THREADS)
    list(APPEND properties LABELS threads)
  endif()
  if(T_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# golf_bench(NAME SOURCES... LIBS libs...) builds one Google Benchmark program (not run by ctest).
function(golf_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} golf_test_support benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Test helpers shared across test folders ("tests/integration/common/ChildProcess.h"): every test
# and benchmark program sees the tests folder (and no other folder it does not link).
add_library(golf_test_support INTERFACE)
golf_publish_folder(golf_test_support tests)
