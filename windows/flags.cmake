# The Windows x64 build, cross-compiled with mingw-w64 (ci/build-windows): the libraries of
# ci/build-windows-libraries, linked statically, so that the program is one file that
# needs nothing a fresh Windows does not have. No fontconfig or FreeType: the page font is the
# glyph table, as in the browser.
if(NOT BRINKHOEF_WINDOWS_PREFIX)
  message(FATAL_ERROR "the Windows build needs the folder ci/build-windows-libraries prints: "
                      "-DCMAKE_TOOLCHAIN_FILE=ci/x86_64-w64-mingw32.cmake -DBRINKHOEF_WINDOWS_PREFIX=DIR")
endif()
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(PNG REQUIRED)

# main is ours, which reads the command line in UTF-8 itself; SDL's own would rename it.
add_compile_definitions(SDL_MAIN_HANDLED)
# The C and C++ runtimes and the thread library go into each program as well; a release
# leaves out the symbols (5.7 MB to 3.3 MB).
add_link_options(-static $<$<CONFIG:Release>:-s>)

# The tests run under wine, in a prefix of their own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/ci/wine CACHE STRING
    "How the tests run a Windows program" FORCE)

# The data files and the icons come from a native build, whose tools make them (./setup.sh
# builds build/).
set(BRINKHOEF_NATIVE_DATA ${PROJECT_SOURCE_DIR}/build/data CACHE PATH
    "The data/ directory of a native build, whose files the Windows program reads")
set(BRINKHOEF_NATIVE_ICONS ${PROJECT_SOURCE_DIR}/build/dist CACHE PATH
    "The dist/ directory of a native build, whose desktop icons the program's icon is made of")

# The program's icon, version and manifest (windows/brinkhoef.rc.in).
enable_language(RC)
