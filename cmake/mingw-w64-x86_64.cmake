# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix, the
# variant with C++ threads) and runs the programs it makes under Wine:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# `make test-windows` does this and runs the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVRIK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVRIK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVRIK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVRIK_MINGW_PREFIX}-windres)

# Libraries and headers come from the cross tree only, and from the Windows builds named by
# CMAKE_PREFIX_PATH (Qt from scripts/build-qt-windows); programs (gzip, Wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVRIK_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program carries its runtimes (libstdc++, libgcc, winpthread, zlib), so that it runs from
# the build folder, or from a copy, with no DLL beside it.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under Wine (Debian's wine64 keeps its loader out of PATH); the top-level
# CMakeLists.txt gives them a Wine prefix of their own inside the build folder.
find_program(TOVRIK_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
