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
