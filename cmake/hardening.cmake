# Debian's hardening flags (dpkg-buildflags with hardening=+all on Debian 12)
# for every target of a Linux ELF build: stack protector, format checks,
# fortified string and memory functions, and a read-only relocation table
# resolved at start (full RELRO with BIND_NOW). Position-independent
# executables are already GCC's default there, and Qt asks for them.
#
# The Windows cross build (MinGW-w64) gets those of them that a PE file can
# have: the stack protector, the format checks and the fortified functions
# (both from GCC's libssp, linked statically: its guard is seeded through
# ADVAPI32's CryptGenRandom, a DLL of every Windows, so no DLL is added), and
# the loader's protections written into the headers explicitly rather than
# left to the linker's defaults: a relocatable image (ASLR), high-entropy
# ASLR over the 64-bit address space, and no execution of data pages (DEP).
# RELRO has no PE counterpart. Other systems get nothing. _FORTIFY_SOURCE
# needs optimisation, so only optimised builds (Release, RelWithDebInfo,
# MinSizeRel) have it; sanitizer and fuzzing builds go without it too, since
# the fortified functions would bypass their checks.

option(JIAJIAN_HARDENING "Build with Debian's hardening flags (Linux, and the MinGW-w64 Windows build)" ON)

if(NOT JIAJIAN_HARDENING OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND MINGW)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
    # The driver links libssp only when it sees the option at the link too.
    add_link_options(-fstack-protector-strong
        LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
    return()
endif()

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(NOT JIAJIAN_SANITIZE AND NOT JIAJIAN_FUZZ)
    # A compiler that fortifies by itself (Ubuntu's) would warn about a
    # second definition: replace its level with Debian's.
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
