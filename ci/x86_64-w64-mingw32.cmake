# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the posix
# thread model, which std::thread and std::mutex need). ci/build-windows-libraries builds the
# static libraries with it; a build against them passes their folder (the script prints it) as
# -DBRINKHOEF_WINDOWS_PREFIX=DIR, so that find_package, find_library and pkg-config see those
# libraries first and nothing of the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile projects read this file again without the cache; pass the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRINKHOEF_WINDOWS_PREFIX)

# The prefix comes first so that its static libz.a wins over the libz.dll.a of
# libz-mingw-w64-dev in the compiler's own folder.
set(CMAKE_FIND_ROOT_PATH ${BRINKHOEF_WINDOWS_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without this pkg-config answers with the build machine's own amd64 libraries.
if(BRINKHOEF_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${BRINKHOEF_WINDOWS_PREFIX}/lib/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/x86_64-w64-mingw32/lib/pkgconfig)
endif()
