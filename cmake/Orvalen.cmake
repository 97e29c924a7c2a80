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

# orv_export_only(<target> <pattern>...)
# The dynamic symbol table of a shared library holds only the names matching
# the patterns (its C interface or its export table); everything else, the
# static code it carries included, stays local to it, and inline functions
# are hidden. The platform layer it uses is a shared library of its own, so
# pens, fonts and the assertion hook exist once in a process.
function(orv_export_only target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  list(JOIN ARGN ";\n    " globals)
  file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global:\n    ${globals};\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_target_properties(${target} PROPERTIES VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${script})
endfunction()

# orv_interface_library(<name> SOURCES ... LIBS ... EXPORTS <pattern>...)
# The shared library <name>, exporting only EXPORTS (orv_export_only), and
# <name>_static from the same objects for the tests that reach the helpers
# behind that interface.
function(orv_interface_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;EXPORTS" ${ARGN})
  add_library(${name}_objects OBJECT ${L_SOURCES})
  target_include_directories(${name}_objects PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_objects PUBLIC ${L_LIBS})
  set_target_properties(${name}_objects PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  foreach(kind SHARED STATIC)
    set(t ${name})
    if(kind STREQUAL STATIC)
      set(t ${name}_static)
    endif()
    add_library(${t} ${kind} $<TARGET_OBJECTS:${name}_objects>)
    target_include_directories(${t} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${t} PUBLIC ${L_LIBS})
  endforeach()
  orv_export_only(${name} ${L_EXPORTS})
endfunction()
