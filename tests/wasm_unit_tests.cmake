# The portable unit tests as WebAssembly, run by node (the cross-compiling emulator), on
# GoogleTest built from Debian's sources with the same compiler.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
include(googletest_from_source.cmake)

list(TRANSFORM portable_unit_tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_executable(unit_tests ${portable_unit_tests})
target_link_libraries(unit_tests PRIVATE engine gtest gtest_main)
target_compile_definitions(unit_tests PRIVATE BRINKHOEF_BINARY_DIR="${PROJECT_BINARY_DIR}")
# node's own file system, so that the tests read and write real files; the exit code is the
# tests' verdict.
target_link_options(unit_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
# The page font is the glyph table data/glyphs.bin, as in the site.
add_dependencies(unit_tests site)
gtest_discover_tests(unit_tests
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/site
  PROPERTIES LABELS unit TIMEOUT 300
  DISCOVERY_TIMEOUT 120)
