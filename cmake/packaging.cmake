# The Debian package, built by CPack from the build folder:
#
#   cpack -G DEB            # writes jiajian_<version>_<arch>.deb
#
# What goes in is exactly what app/CMakeLists.txt installs under the component
# "jiajian" (the program, its desktop entry, icons, metainfo, manual pages and
# changelog); nothing else that the tree might install ends up in the package.
# The program is stripped as Debian strips it (app/CMakeLists.txt) and built
# with Debian's hardening flags (cmake/hardening.cmake).

if(NOT TARGET jiajian OR WIN32)
    return()  # no program in this build (JIAJIAN_WITH_QT=OFF), or Windows' own (app/win32)
endif()

include(GNUInstallDirs)

# The licence at the top of the tree becomes the package's copyright file.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR}
    RENAME copyright
    COMPONENT jiajian)

set(CPACK_PACKAGE_NAME jiajian)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${JIAJIAN_AUTHOR}")
# JIAJIAN_MAINTAINER is "author <address>", checked in cmake/credits.cmake.
set(CPACK_PACKAGE_CONTACT "${JIAJIAN_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${JIAJIAN_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practise adding and subtracting within twenty (二十以内加减法练习)")
set(CPACK_PACKAGE_INSTALL_DIRECTORY jiajian)
set(CPACK_STRIP_FILES ON)
if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR DEB)
else()
    set(CPACK_GENERATOR ZIP)
endif()

# Only the program's own component, installed under /usr.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};jiajian;jiajian;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)

set(CPACK_DEBIAN_PACKAGE_NAME jiajian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE "")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${JIAJIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${JIAJIAN_HOMEPAGE}")
# CPack puts the summary on the Description line and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A small practice program for young pupils: it sets one problem at a time,
an addition or a subtraction of whole numbers within twenty; the pupil types
the result and has it checked on the spot. At the end a report shows how many
problems were set, how many answers were right and wrong, and a score out of
100. Every text on screen is Simplified Chinese.

给小学生用的二十以内加减法口算练习程序：每次出一道二十以内的整数加减法题，
学生输入得数，程序当场判断对错，最后给出成绩单。")

# The libraries (Qt, libstdc++, libc) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every text is Chinese: one CJK face is needed for it to be readable at all
# (黑体 and the window default fall back to it). The faces for 隶书 and 宋体
# make it look as drawn; fontconfig falls back to the first one without them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-lxgw-wenkai | fonts-arphic-ukai, fonts-arphic-uming | fonts-noto-cjk")

# Folders as Debian has them, whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The same commit gives the same package: cpack dates the archive members and
# every file in them at SOURCE_DATE_EPOCH when its environment has it (owners
# are root, gzip writes no time). The commit time found at configure
# (cmake/reproducible.cmake) is put there when cpack starts, unless the
# caller's environment already sets one.
if(NOT JIAJIAN_SOURCE_DATE_EPOCH STREQUAL "")
    set(jiajian_cpack_options ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
    file(CONFIGURE OUTPUT ${jiajian_cpack_options} CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} @JIAJIAN_SOURCE_DATE_EPOCH@)
endif()
]] @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE ${jiajian_cpack_options})
endif()
# cpack gives the .deb's three members (debian-binary, control.tar.gz,
# data.tar.gz) the modes its umask left on the files it wrote: set them to
# rw-r--r--, as dpkg-deb writes them, in each ar header's mode field
# (8 bytes at 40 into the 60-byte header).
set(jiajian_deb_modes ${PROJECT_BINARY_DIR}/CPackDebModes.cmake)
file(WRITE ${jiajian_deb_modes} [[
set(mode_field ${CMAKE_CURRENT_LIST_DIR}/CPackDebMode.bin)
file(WRITE ${mode_field} "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "[.]deb$")
        continue()
    endif()
    file(SIZE ${package} size)
    set(at 8)  # after the archive's 8-byte signature
    while(at LESS size)
        math(EXPR mode_at "${at} + 40")
        math(EXPR size_at "${at} + 48")
        file(READ ${package} member_size OFFSET ${size_at} LIMIT 10)
        string(STRIP "${member_size}" member_size)
        execute_process(COMMAND dd of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
            INPUT_FILE ${mode_field} COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
]])
set(CPACK_POST_BUILD_SCRIPTS ${jiajian_deb_modes})

include(CPack)
