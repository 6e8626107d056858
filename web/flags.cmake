# The browser build: emscripten's compiler (emcmake cmake ... -DBRINKHOEF_WEB=ON), no SDL,
# fontconfig, FreeType or libpng; the site goes to site/ in the build tree.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "BRINKHOEF_WEB needs emscripten: emcmake cmake -S . -B build-web -DBRINKHOEF_WEB=ON")
endif()

# The SSE2 and SSSE3 variants compile to WebAssembly SIMD; memory.copy and memory.fill for
# memcpy and memset. Every browser that runs SIMD has both.
add_compile_options(-msimd128 -msse2 -mssse3 -mbulk-memory)
add_link_options(-mbulk-memory)

# emscripten 3.1.6's optimising link runs its JavaScript tools under node, which find their
# modules (acorn) only through NODE_PATH on Debian.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Its output predates node 20's own fetch, which it would take for a browser's.
find_program(BRINKHOEF_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINKHOEF_NODE} --no-experimental-fetch CACHE STRING
    "How the tests run a WebAssembly program" FORCE)

# The data files come from a native build, whose tools make them (./setup.sh builds build/).
set(BRINKHOEF_NATIVE_DATA ${PROJECT_SOURCE_DIR}/build/data CACHE PATH
    "The data/ directory of a native build, whose files the site serves")
