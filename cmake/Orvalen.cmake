# orv_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per component; tests run in their own build folder
# and never need a display (QT_QPA_PLATFORM=offscreen).
function(orv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ENABLE_EXPORTS ON)
  target_compile_definitions(${name} PRIVATE
    ORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORV_START_DIR="${ORV_START_DIR}"
    ORV_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
