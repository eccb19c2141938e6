# Cross build for Windows x86-64 with MinGW-w64 (Debian: g++-mingw-w64-x86-64), the test
# programs run under wine (Debian: wine64):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
# The plug-ins become NAME.mexw64 DLLs. The posix thread model is taken because the tests
# use std::thread, which GCC 12's win32 model lacks; every binary links the C and C++
# runtimes and the thread library statically, so it needs no DLL beyond those of Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(NUMPLUG_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${NUMPLUG_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMPLUG_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NUMPLUG_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NUMPLUG_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 package leaves its program off PATH.
find_program(NUMPLUG_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NUMPLUG_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMPLUG_WINE64})
endif()
