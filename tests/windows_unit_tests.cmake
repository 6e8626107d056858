# The portable unit tests, cross-built for Windows and run under wine64 (tools/windows/wine,
# this build's emulator) from the build tree, whose data/ holds the glyph table.
include(googletest_from_source.cmake)

list(TRANSFORM portable_unit_tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_executable(unit_tests ${portable_unit_tests})
target_link_libraries(unit_tests PRIVATE engine gtest gtest_main)
target_compile_definitions(unit_tests PRIVATE BRINKHOEF_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(unit_tests windows_zip)
gtest_discover_tests(unit_tests
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  PROPERTIES LABELS unit TIMEOUT 300
  DISCOVERY_TIMEOUT 120)

