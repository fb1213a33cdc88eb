# Tests of the Windows build that run under Wine, in one session per ctest
# run: a private X display with openbox and a Wine prefix of the run's own in
# the build tree (tools/wine/session.py), made by the fixture set-up test
# win32.wine.setup and removed by win32.wine.cleanup. Every test registered
# here requires that fixture, so `ctest -R <one test>` still sets it up.
#
#   jiajian_add_wine_test(NAME <name> COMMAND <target | program.exe | host program>
#                         [ARGS <arg>...] [LABELS <label>...] [TIMEOUT <seconds>]
#                         [WORKING_DIRECTORY <dir>] [DESKTOP])
#       A target or a file ending in .exe runs under Wine; anything else (a
#       Python script's interpreter, say) runs on the host with the session's
#       environment: WINEPREFIX, WINEDEBUG, DISPLAY, JIAJIAN_WINE (the wine
#       loader), JIAJIAN_WINESERVER, JIAJIAN_WINE_STATE, JIAJIAN_DESKTOP_STATE
#       (for tools/desktop.py's Desktop.attach). DESKTOP: the test
#       drives the keyboard, the pointer or the focus, or takes pictures of
#       the screen, so it never runs beside another DESKTOP test.
#
#   jiajian_add_wine_gtest(TARGET <target> [LABELS <label>...] [TIMEOUT <seconds>] [DESKTOP]
#                          [GTEST_OPTIONS <gtest_discover_tests option>...])
#       One CTest test per GoogleTest case, named as gtest_discover_tests names
#       them (Suite.Case, Instance/Suite.Case/Param, after any TEST_PREFIX in
#       GTEST_OPTIONS: the test folders give win32.runtime. and the like). The cases are listed once
#       when ctest starts and again only after the program was rebuilt, not
#       at build time; the listing runs in a prefix of its own
#       (<build>/wine/list-prefix), since the session does not exist yet.
#
# In this build gtest_discover_tests(<target> [NO_PRETTY_VALUES ...] PROPERTIES
# LABELS <label>), as the test folders call it, is jiajian_add_wine_gtest(
# TARGET <target> LABELS <label> GTEST_OPTIONS ...). Every test is labelled
# win32 as well.
#
# JIAJIAN_WINE_RUN and JIAJIAN_WINE_EXEC are the command prefixes that run a
# Windows program, or a host command, inside the session.
include_guard(GLOBAL)
include(GoogleTest)

find_program(JIAJIAN_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
    DOC "Wine's loader, to run the Windows tests")
find_program(JIAJIAN_WINE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT JIAJIAN_WINE_PYTHON)
    find_program(JIAJIAN_WINE_PYTHON NAMES python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()

# Under CI a missing Wine fails the configuration: the tests must run there.
if("$ENV{CI}" STREQUAL "true")
    set(jiajian_require_wine ON)
else()
    set(jiajian_require_wine OFF)
endif()
option(JIAJIAN_REQUIRE_WINE "Fail when Wine is missing instead of leaving out the tests that need it"
    ${jiajian_require_wine})

set(JIAJIAN_WINE_STATE ${PROJECT_BINARY_DIR}/wine)
set(jiajian_wine_session ${PROJECT_SOURCE_DIR}/tools/wine/session.py)
set(JIAJIAN_WINE_RUN ${JIAJIAN_WINE_PYTHON} ${jiajian_wine_session} run --state ${JIAJIAN_WINE_STATE} --)
set(JIAJIAN_WINE_EXEC ${JIAJIAN_WINE_PYTHON} ${jiajian_wine_session} exec --state ${JIAJIAN_WINE_STATE} --)

if(JIAJIAN_WINE)
    set(JIAJIAN_WINE_FOUND TRUE)
elseif(JIAJIAN_REQUIRE_WINE)
    message(FATAL_ERROR "Wine not found, and the Windows tests must run (CI=true or JIAJIAN_REQUIRE_WINE): "
        "apt-get install wine64 wine (tools/setup.sh installs them)")
else()
    set(JIAJIAN_WINE_FOUND FALSE)
    message(STATUS "Wine not found: the Windows tests that need it are left out (apt-get install wine64 wine)")
endif()

# The session's fixture. font_probe.exe checks in the set-up that the
# prefix's font substitutions took.
if(JIAJIAN_WINE_FOUND)
    add_executable(jiajian_font_probe ${PROJECT_SOURCE_DIR}/tools/wine/font_probe.cpp)
    target_link_options(jiajian_font_probe PRIVATE -municode)
    target_link_libraries(jiajian_font_probe PRIVATE gdi32)
    add_test(NAME win32.wine.setup
        COMMAND ${JIAJIAN_WINE_PYTHON} ${jiajian_wine_session} start --state ${JIAJIAN_WINE_STATE}
            --probe $<TARGET_FILE:jiajian_font_probe>)
    add_test(NAME win32.wine.cleanup
        COMMAND ${JIAJIAN_WINE_PYTHON} ${jiajian_wine_session} stop --state ${JIAJIAN_WINE_STATE})
    set_tests_properties(win32.wine.setup PROPERTIES
        FIXTURES_SETUP jiajian_wine LABELS "win32;wine" TIMEOUT 300)
    set_tests_properties(win32.wine.cleanup PROPERTIES
        FIXTURES_CLEANUP jiajian_wine LABELS "win32;wine" TIMEOUT 120)
endif()

# The properties every Wine test gets, but its labels (a list, which
# gtest_discover_tests cannot pass on).
function(_jiajian_wine_properties out)
    cmake_parse_arguments(PARSE_ARGV 1 arg "DESKTOP" "TIMEOUT" "")
    set(properties FIXTURES_REQUIRED jiajian_wine)
    if(arg_TIMEOUT)
        list(APPEND properties TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_DESKTOP)
        list(APPEND properties RESOURCE_LOCK jiajian_wine_desktop)
    endif()
    set(${out} ${properties} PARENT_SCOPE)
endfunction()

function(jiajian_add_wine_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "DESKTOP" "NAME;COMMAND;TIMEOUT;WORKING_DIRECTORY" "ARGS;LABELS")
    if(NOT arg_NAME OR NOT arg_COMMAND)
        message(FATAL_ERROR "jiajian_add_wine_test: NAME and COMMAND are required")
    endif()
    if(NOT JIAJIAN_WINE_FOUND)
        return()
    endif()
    if(TARGET ${arg_COMMAND})
        set(command ${JIAJIAN_WINE_RUN} $<TARGET_FILE:${arg_COMMAND}>)
    elseif(arg_COMMAND MATCHES "\\.[eE][xX][eE]$")
        set(command ${JIAJIAN_WINE_RUN} ${arg_COMMAND})
    else()
        set(command ${JIAJIAN_WINE_EXEC} ${arg_COMMAND})
    endif()
    if(arg_WORKING_DIRECTORY)
        set(where WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${command} ${arg_ARGS} ${where})
    _jiajian_wine_properties(properties ${ARGN})
    set(labels win32 ${arg_LABELS})
    list(REMOVE_DUPLICATES labels)
    set_tests_properties(${arg_NAME} PROPERTIES ${properties} LABELS "${labels}")
endfunction()

function(jiajian_add_wine_gtest)
    cmake_parse_arguments(PARSE_ARGV 0 arg "DESKTOP" "TARGET;TIMEOUT" "LABELS;GTEST_OPTIONS")
    if(NOT TARGET ${arg_TARGET})
        message(FATAL_ERROR "jiajian_add_wine_gtest: ${arg_TARGET} is not a target")
    endif()
    if(NOT JIAJIAN_WINE_FOUND)
        return()
    endif()
    _jiajian_wine_properties(properties ${ARGN})
    # --gtest: a case whose program Wine failed to start is run once more.
    set_property(TARGET ${arg_TARGET} PROPERTY CROSSCOMPILING_EMULATOR
        ${JIAJIAN_WINE_PYTHON} ${jiajian_wine_session} run --gtest --state ${JIAJIAN_WINE_STATE} --)
    # CMake's own function; the one of that name below stands in for it here.
    _gtest_discover_tests(${arg_TARGET}
        DISCOVERY_MODE PRE_TEST
        # The first listing also makes the listing prefix (some seconds).
        DISCOVERY_TIMEOUT 300
        TEST_LIST jiajian_wine_${arg_TARGET}_cases
        ${arg_GTEST_OPTIONS}
        PROPERTIES ${properties})
    # The labels, once ctest has read the listed cases.
    set(labels win32 ${arg_LABELS})
    list(REMOVE_DUPLICATES labels)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}_wine_labels.cmake)
    file(WRITE ${script}
        "if(jiajian_wine_${arg_TARGET}_cases)\n"
        "    set_tests_properties(\${jiajian_wine_${arg_TARGET}_cases} PROPERTIES LABELS \"${labels}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The test folders register their GoogleTest programs with
# gtest_discover_tests(<target> PROPERTIES LABELS <label>); in this build
# those run under Wine. (GoogleTest.cmake must not be included again after
# this: that would make this function CMake's _gtest_discover_tests.)
function(gtest_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_TYPES;NO_PRETTY_VALUES" "TEST_PREFIX;TEST_SUFFIX"
        "EXTRA_ARGS;PROPERTIES")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "gtest_discover_tests(${target} ${ARGN}): under Wine these are not understood: "
            "${arg_UNPARSED_ARGUMENTS}; use jiajian_add_wine_gtest")
    endif()
    set(labels "")
    list(FIND arg_PROPERTIES LABELS at)
    if(at GREATER -1)
        math(EXPR at "${at} + 1")
        list(GET arg_PROPERTIES ${at} labels)
    endif()
    set(options "")
    foreach(flag NO_PRETTY_TYPES NO_PRETTY_VALUES)
        if(arg_${flag})
            list(APPEND options ${flag})
        endif()
    endforeach()
    foreach(value TEST_PREFIX TEST_SUFFIX)
        if(DEFINED arg_${value})
            list(APPEND options ${value} ${arg_${value}})
        endif()
    endforeach()
    if(arg_EXTRA_ARGS)
        list(APPEND options EXTRA_ARGS ${arg_EXTRA_ARGS})
    endif()
    jiajian_add_wine_gtest(TARGET ${target} LABELS ${labels} GTEST_OPTIONS ${options})
endfunction()
