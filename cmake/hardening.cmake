# Debian's hardening flags (dpkg-buildflags with hardening=+all on Debian 12)
# for every target of a Linux ELF build: stack protector, format checks,
# fortified string and memory functions, and a read-only relocation table
# resolved at start (full RELRO with BIND_NOW). Position-independent
# executables are already GCC's default there, and Qt asks for them.
#
# Not for Windows (MinGW cross builds link PE files: no RELRO there) nor
# other systems. _FORTIFY_SOURCE needs optimisation, so only optimised builds
# (Release, RelWithDebInfo, MinSizeRel) have it; sanitizer and fuzzing builds
# go without it too, since the fortified functions would bypass their checks.

option(JIAJIAN_HARDENING "Build with Debian's hardening flags (Linux)" ON)

if(NOT JIAJIAN_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"
   OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(NOT JIAJIAN_SANITIZE AND NOT JIAJIAN_FUZZ)
    # A compiler that fortifies by itself (Ubuntu's) would warn about a
    # second definition: replace its level with Debian's.
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
