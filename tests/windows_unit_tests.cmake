# The portable unit tests, cross-built for Windows and run under wine64 (ci/wine,
# this build's emulator) from the build tree, whose data/ holds the glyph table.
include(googletest_from_source.cmake)

# With the tests of what only the desktop program has and Windows builds too.
list(APPEND portable_unit_tests platform_mp3_lead_in_test.cpp)
list(TRANSFORM portable_unit_tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_executable(unit_tests ${portable_unit_tests})
target_link_libraries(unit_tests PRIVATE engine gtest gtest_main)
target_compile_definitions(unit_tests PRIVATE BRINKHOEF_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(unit_tests windows_zip)
gtest_discover_tests(unit_tests
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  PROPERTIES LABELS unit TIMEOUT 300
  DISCOVERY_TIMEOUT 120)

# Helpers of the tests that drive the Windows program under wine from Linux (label wine in
# the native build): the music as this build plays it, a start as by a double click,
# and the texts of a box.
add_executable(play_music e2e/play_music.cpp)
target_link_libraries(play_music PRIVATE engine)
add_executable(double_click windows/double_click.cpp)
add_executable(window_texts windows/window_texts.cpp)
