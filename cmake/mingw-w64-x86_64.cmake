# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# Every program is linked statically, so jiajian.exe and the test programs
# need no DLL beyond Windows' own (no libstdc++, libgcc or libwinpthread).
#
#   cmake --preset windows        (CMakePresets.json names this file)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(jiajian_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${jiajian_mingw}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${jiajian_mingw}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${jiajian_mingw}-windres REQUIRED)
find_program(JIAJIAN_MINGW_OBJDUMP NAMES ${jiajian_mingw}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${jiajian_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The resource scripts are UTF-8.
set(CMAKE_RC_FLAGS_INIT "-c 65001")
