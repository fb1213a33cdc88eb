# The two header-only libraries under the runtime's number conversions:
# fast_float (text to double) and Dragonbox (a double's shortest digits),
# Debian's libfast-float-dev and libdragonbox-dev. Every build takes them
# from the build machine's /usr/include: they are plain C++17 headers, the
# same for native, MinGW-w64 and emscripten builds. The cross toolchains
# search only their own sysroots, so the folders are looked for outside
# CMAKE_FIND_ROOT_PATH, and only those two folders are added (never all of
# /usr/include, whose other headers are the build machine's own).
include_guard(GLOBAL)

# fast_float's headers include each other by their plain names, so its own
# folder is enough: #include <fast_float.h>.
find_path(JIAJIAN_FAST_FLOAT_INCLUDE_DIR fast_float.h
    PATHS /usr/include /usr/local/include
    PATH_SUFFIXES fast_float
    NO_CMAKE_FIND_ROOT_PATH
    DOC "fast_float's headers (Debian: libfast-float-dev)")
# Dragonbox installs into a versioned folder: #include <dragonbox/dragonbox.h>.
file(GLOB jiajian_dragonbox_dirs LIST_DIRECTORIES true /usr/include/dragonbox-* /usr/local/include/dragonbox-*)
find_path(JIAJIAN_DRAGONBOX_INCLUDE_DIR dragonbox/dragonbox.h
    PATHS ${jiajian_dragonbox_dirs} /usr/include /usr/local/include
    NO_CMAKE_FIND_ROOT_PATH
    DOC "Dragonbox's headers (Debian: libdragonbox-dev)")

foreach(jiajian_dir JIAJIAN_FAST_FLOAT_INCLUDE_DIR JIAJIAN_DRAGONBOX_INCLUDE_DIR)
    if(NOT ${jiajian_dir})
        message(FATAL_ERROR "${jiajian_dir} not found: apt-get install libfast-float-dev libdragonbox-dev "
                            "(or bash tools/setup.sh)")
    endif()
endforeach()

add_library(jiajian_number_libraries INTERFACE)
target_include_directories(jiajian_number_libraries SYSTEM INTERFACE
    ${JIAJIAN_FAST_FLOAT_INCLUDE_DIR} ${JIAJIAN_DRAGONBOX_INCLUDE_DIR})
