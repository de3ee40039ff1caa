# Warnings for our own targets.
function(okikaeru_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(OKIKAERU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# okikaeru_add_test(name SOURCES a.cc b.cc LIBS lib1 lib2)
function(okikaeru_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  okikaeru_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "OKIKAERU_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
