# tes_test_code(<target>)
# Compile options of a test program's own files. The code under test keeps the
# libraries' optimisation; the tests' own code is checks, for which -Og costs
# a third less to compile than -O2. The shared precompiled header is reused
# where it was built with the same options (CMake asks GCC to warn otherwise).
function(tes_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
  if(NOT target STREQUAL "tes_test_pch")
    target_precompile_headers(${target} REUSE_FROM tes_test_pch)
  endif()
endfunction()

# tes_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers each of its tests with ctest.
# Tests run headless: widgets on Qt's offscreen platform, a private runtime folder.
function(tes_add_gtest name)
  if(NOT TES_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tes_testsupport GTest::gtest GTest::gmock)
  tes_test_code(${name})
  # Tests find their data files beside their sources.
  target_compile_definitions(${name} PRIVATE TES_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      # Test discovery keeps only the first entry of an environment list; the
      # test main sets up the rest itself.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
endfunction()

# tes_add_small_screen_test(<name> <target> <gtest filter>)
# Runs the filtered tests of a test program once more on the smallest screen
# the programs are made for, 1280 x 800, drawn by an X server of their own
# (Xvfb, started by with_x_server, which answers the tests' own status) on
# Qt's X11 platform. The tests read TES_SMALL_SCREEN to know they must find
# that screen. One such server at a time.
function(tes_add_small_screen_test name target filter)
  if(NOT TES_BUILD_TESTS)
    return()
  endif()
  find_program(TES_XVFB Xvfb)
  if(NOT TES_XVFB)
    message(STATUS "Xvfb not found: ${name} is not registered")
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/with_x_server 1280x800x24 $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TES_SMALL_SCREEN=1280x800"
    RESOURCE_LOCK small_screen_xvfb
    TIMEOUT 300)
endfunction()

