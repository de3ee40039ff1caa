# Warnings for our own targets.
function(okikaeru_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(OKIKAERU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# okikaeru_add_test(name SOURCES a.cc b.cc LIBS lib1 lib2 [SLOW regex])
# The tests whose names match SLOW are started first by a parallel ctest
# that has no times of its own yet, as in a fresh clone, so that the
# longest do not come last.
function(okikaeru_add_test name)
  cmake_parse_arguments(T "" "SLOW" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  okikaeru_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gmock GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "OKIKAERU_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(T_SLOW)
    # Read after the discovered tests, whose names it then knows.
    set(costs "${CMAKE_CURRENT_BINARY_DIR}/${name}_costs.cmake")
    file(WRITE "${costs}" "foreach(test IN LISTS ${name}_TESTS)
  if(test MATCHES [[${T_SLOW}]])
    set_tests_properties(\"\${test}\" PROPERTIES COST 1000)
  endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${costs}")
  endif()
endfunction()
