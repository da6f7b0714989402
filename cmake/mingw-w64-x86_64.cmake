# Cross-building the 64-bit Windows deliverables on Debian with MinGW-w64.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DWIN_PREFIX=<static libraries built by cmake/windows-deps.sh>
#
# scripts/build-windows.sh passes both.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix-threads variants: the plain x86_64-w64-mingw32-g++ uses win32
# threads and has no std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# WIN_PREFIX travels to the try-compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WIN_PREFIX)
if(NOT WIN_PREFIX)
    set(WIN_PREFIX "$ENV{WIN_PREFIX}")
endif()

# Libraries and headers come from MinGW's own folder and the prefix only.
# Programs (juceaide) and JUCE's CMake package are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${WIN_PREFIX})
set(CMAKE_PREFIX_PATH ${WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads only the Windows libraries' files.
set(ENV{PKG_CONFIG_LIBDIR} "${WIN_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Everything linked in: the files need only the system's own DLLs.
set(_lumeth_static "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_lumeth_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_lumeth_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_lumeth_static}")
