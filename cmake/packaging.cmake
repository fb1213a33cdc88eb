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

# A license file at the top of the tree becomes the package's copyright file.
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright
        COMPONENT jiajian)
endif()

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

include(CPack)
