# The resource script of jiajian.exe: its icon, its version block and its
# application manifest, written from app/jiajian.rc.in. Included by
# app/win32/ (the Windows build) and by app/ (the Linux build, whose
# packaging checks compile the same script with MinGW's windres).
#
#   jiajian_windows_resource(<output .rc>)
#
# FILEVERSION is the four numbers of PROJECT_VERSION; the FileVersion text is
# "major.minor" with two digits of minor ("1.00").
include_guard(GLOBAL)

set(JIAJIAN_COPYRIGHT_YEAR "2026" CACHE STRING "Year in the copyright line")

# What the version block and the installer's properties share: the version
# as four numbers, its text ("1.00") and the copyright line.
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        set(jiajian_v_${part} 0)
    else()
        set(jiajian_v_${part} ${PROJECT_VERSION_${part}})
    endif()
endforeach()
set(JIAJIAN_VERSION_NUMBERS "${jiajian_v_MAJOR},${jiajian_v_MINOR},${jiajian_v_PATCH},${jiajian_v_TWEAK}")
if(jiajian_v_MINOR LESS 10)
    set(JIAJIAN_VERSION_TEXT "${jiajian_v_MAJOR}.0${jiajian_v_MINOR}")
else()
    set(JIAJIAN_VERSION_TEXT "${jiajian_v_MAJOR}.${jiajian_v_MINOR}")
endif()
set(JIAJIAN_COPYRIGHT_LINE "Copyright © ${JIAJIAN_COPYRIGHT_YEAR} ${JIAJIAN_AUTHOR}")

function(jiajian_windows_resource output)
    set(JIAJIAN_RC_VERSION "${JIAJIAN_VERSION_NUMBERS}")
    set(JIAJIAN_RC_VERSION_TEXT "${JIAJIAN_VERSION_TEXT}")
    set(JIAJIAN_RC_COMPANY "${JIAJIAN_MAKER}")
    set(JIAJIAN_RC_TITLE "${PROJECT_DESCRIPTION}")
    set(JIAJIAN_RC_COPYRIGHT "${JIAJIAN_COPYRIGHT_LINE}")
    # Quotes in a resource string are doubled.
    foreach(text COMPANY TITLE COPYRIGHT)
        string(REPLACE "\"" "\"\"" JIAJIAN_RC_${text} "${JIAJIAN_RC_${text}}")
    endforeach()
    set(JIAJIAN_RC_ICON "${PROJECT_SOURCE_DIR}/assets/jiajian.ico")
    set(JIAJIAN_RC_MANIFEST "${PROJECT_SOURCE_DIR}/app/win32/jiajian.manifest")
    configure_file(${PROJECT_SOURCE_DIR}/app/jiajian.rc.in ${output} @ONLY)
    # windres reads both files when it compiles the script.
    set_property(SOURCE ${output} APPEND PROPERTY OBJECT_DEPENDS ${JIAJIAN_RC_ICON} ${JIAJIAN_RC_MANIFEST})
endfunction()
