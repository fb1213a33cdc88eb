# Builds of one commit give the same bytes, whatever folder they are built in
# and whenever they run: jiajian.exe, its installer and zip, the Linux
# program and its Debian package (tests/packaging/reproducible_test.py
# builds them twice and compares).
#
# - Times come from the last commit: JIAJIAN_SOURCE_DATE_EPOCH is
#   SOURCE_DATE_EPOCH when the environment sets it (as Debian's package
#   builds do), else the commit time of HEAD (git log -1 --format=%ct) when
#   the tree is a git checkout. Every dated thing the build writes takes it:
#   the zip's entries and the files inside the installer (app/win32/
#   package.cmake), the .deb's archive members (cmake/packaging.cmake hands
#   it to cpack), the times Qt's resource compiler stores for the images.
#   The value is taken when CMake configures; in a checkout a new commit
#   makes the next build configure again.
# - The source and build folders are mapped out of what the compiler writes
#   (__FILE__ in assertions, the debug information, and so the Linux build
#   id, which is a hash of the whole linked program).
# - MinGW's ld writes no link time into the PE header, so the header's
#   checksum, computed over the file, is the same too.

include_guard(GLOBAL)

set(JIAJIAN_SOURCE_DATE_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH=\"$ENV{SOURCE_DATE_EPOCH}\" is not a number of seconds since 1970")
    endif()
    set(JIAJIAN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    # Only when this tree is the top of a checkout: sources unpacked inside
    # some other repository do not take that repository's time.
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
            OUTPUT_VARIABLE jiajian_git_top
            OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE jiajian_git_result
            ERROR_QUIET)
        if(jiajian_git_result EQUAL 0)
            file(REAL_PATH "${jiajian_git_top}" jiajian_git_top)
            file(REAL_PATH "${PROJECT_SOURCE_DIR}" jiajian_source_top)
        endif()
        if(jiajian_git_result EQUAL 0 AND jiajian_git_top STREQUAL jiajian_source_top)
            execute_process(
                COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                OUTPUT_VARIABLE jiajian_commit_time
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE jiajian_git_result
                ERROR_QUIET)
            if(jiajian_git_result EQUAL 0 AND jiajian_commit_time MATCHES "^[0-9]+$")
                set(JIAJIAN_SOURCE_DATE_EPOCH "${jiajian_commit_time}")
            endif()
            # A commit or a checkout writes a line into HEAD's log: the next
            # build configures again and takes the new time.
            execute_process(
                COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --git-path logs/HEAD
                OUTPUT_VARIABLE jiajian_head_log
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE jiajian_git_result
                ERROR_QUIET)
            if(jiajian_git_result EQUAL 0)
                file(REAL_PATH "${jiajian_head_log}" jiajian_head_log BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
                if(EXISTS "${jiajian_head_log}")
                    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${jiajian_head_log}")
                endif()
            endif()
        endif()
    endif()
endif()
if(JIAJIAN_SOURCE_DATE_EPOCH STREQUAL "")
    message(STATUS "Not a git checkout and no SOURCE_DATE_EPOCH: the zip, the installer and the "
        "Debian package carry the times of this build")
else()
    message(STATUS "Times in the artefacts: SOURCE_DATE_EPOCH=${JIAJIAN_SOURCE_DATE_EPOCH}")
endif()

# Every custom command (the resource compiler, the zip, makensis, gzip)
# runs with the commit time in its environment, so a build started from a
# shell without it gives the same bytes as one with it.
if(NOT JIAJIAN_SOURCE_DATE_EPOCH STREQUAL "")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
        "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${JIAJIAN_SOURCE_DATE_EPOCH} QT_RCC_SOURCE_DATE_OVERRIDE=${JIAJIAN_SOURCE_DATE_EPOCH}")
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    # The build folder usually lies inside the source folder (build/dev), so
    # it must win where both match: GCC takes the last matching map, Clang
    # the first. No slash at the end: the compiler's working folder, the
    # build folder itself, is written into the debug information too.
    set(jiajian_source_map "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
    set(jiajian_build_map "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(${jiajian_source_map} ${jiajian_build_map})
    else()
        add_compile_options(${jiajian_build_map} ${jiajian_source_map})
    endif()
endif()

# moc's output includes the header it was made from; by default through a
# path relative to the build folder (../../../windows/qt/x.h), which differs
# with where the build folder lies and is kept in the debug information.
# With the prefix, moc includes it by its name under an include folder.
set(CMAKE_AUTOMOC_PATH_PREFIX ON)

if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(LINKER:--no-insert-timestamp)
endif()
