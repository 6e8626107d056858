# The portable unit tests as WebAssembly, run by node (the cross-compiling emulator), on
# GoogleTest built from Debian's sources with the same compiler.
set(BRINKHOEF_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
if(NOT EXISTS ${BRINKHOEF_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${BRINKHOEF_GTEST_SOURCE}: install googletest")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BRINKHOEF_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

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
