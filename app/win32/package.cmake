# What a school downloads: the installer jiajian-<version>-setup.exe and the
# portable jiajian-<version>-windows-x64.zip (a folder jiajian/ with the
# program and its licence), both written into the top of the build folder by
# the default build. The installer needs Debian's nsis (makensis).
find_program(JIAJIAN_MAKENSIS makensis DOC "NSIS, to build the Windows installer")

set(JIAJIAN_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/jiajian-${PROJECT_VERSION}-windows-x64.zip CACHE INTERNAL "")
set(JIAJIAN_WINDOWS_SETUP ${PROJECT_BINARY_DIR}/jiajian-${PROJECT_VERSION}-setup.exe CACHE INTERNAL "")

# The licence with Windows line ends, as LICENSE.txt.
set(license ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${license} COPYONLY)
file(READ ${license} license_text)
file(CONFIGURE OUTPUT ${license} CONTENT "${license_text}" @ONLY NEWLINE_STYLE CRLF)

# The zip is the same bytes for the same commit: its entries in a fixed
# order, with fixed modes, dated at the commit (cmake/reproducible.cmake) in
# UTC, and without Info-ZIP's extra fields (-X: owner ids, extended times).
# ZIPOPT and ZIP, which Info-ZIP reads as options, are cleared.
find_program(JIAJIAN_ZIP zip REQUIRED DOC "Info-ZIP, for the portable zip (apt-get install zip)")
set(stage ${CMAKE_CURRENT_BINARY_DIR}/zip)
set(jiajian_zip_dated)
if(NOT JIAJIAN_SOURCE_DATE_EPOCH STREQUAL "")
    set(jiajian_zip_dated COMMAND touch -d @${JIAJIAN_SOURCE_DATE_EPOCH}
        ${stage}/jiajian ${stage}/jiajian/LICENSE.txt ${stage}/jiajian/jiajian.exe)
endif()
add_custom_command(OUTPUT ${JIAJIAN_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/jiajian
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:jiajian> ${license} ${stage}/jiajian/
    COMMAND chmod 0755 ${stage}/jiajian ${stage}/jiajian/jiajian.exe
    COMMAND chmod 0644 ${stage}/jiajian/LICENSE.txt
    ${jiajian_zip_dated}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${JIAJIAN_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
        ${CMAKE_COMMAND} -E env --unset=ZIPOPT --unset=ZIP TZ=UTC0
        ${JIAJIAN_ZIP} -q -X ${JIAJIAN_WINDOWS_ZIP} jiajian/ jiajian/LICENSE.txt jiajian/jiajian.exe
    DEPENDS jiajian ${license}
    COMMENT "Portable zip: jiajian/jiajian.exe and jiajian/LICENSE.txt"
    VERBATIM)
add_custom_target(jiajian_zip ALL DEPENDS ${JIAJIAN_WINDOWS_ZIP})

if(NOT JIAJIAN_MAKENSIS)
    message(WARNING "makensis not found: no Windows installer (apt-get install nsis)")
    return()
endif()

# Texts for NSIS strings: $ is doubled, a quote is $\".
function(jiajian_nsis_text out text)
    string(REPLACE "$" "$$" text "${text}")
    string(REPLACE "\"" "$\\\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
jiajian_nsis_text(JIAJIAN_NSIS_TITLE "${PROJECT_DESCRIPTION}")
jiajian_nsis_text(JIAJIAN_NSIS_PUBLISHER "${JIAJIAN_MAKER}")
jiajian_nsis_text(JIAJIAN_NSIS_COPYRIGHT "${JIAJIAN_COPYRIGHT_LINE}")
set(JIAJIAN_NSIS_VERSION_TEXT "${JIAJIAN_VERSION_TEXT}")  # from resource.cmake
# The licence page: the Chinese translation, then the licence's English text
# as the legal one, each paragraph on one line so that the page wraps it to
# its own width. UTF-8 with the byte-order mark that NSIS reads it by.
set(license_page ${CMAKE_CURRENT_BINARY_DIR}/licence-page.txt)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/licence.zh_CN.txt license_page_text)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_english)
string(REPLACE "\r" "" license_english "${license_english}")
string(REGEX REPLACE "([^\n])\n([^\n])" "\\1 \\2" license_english "${license_english}")
string(REPLACE "\r" "" license_page_text "${license_page_text}${license_english}")
file(CONFIGURE OUTPUT ${license_page} CONTENT "${license_page_text}" @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/licence.zh_CN.txt ${PROJECT_SOURCE_DIR}/LICENSE)
set(JIAJIAN_WINDOWS_LICENSE_PAGE ${license_page} CACHE INTERNAL "")

set(script ${CMAKE_CURRENT_BINARY_DIR}/installer.nsi)
configure_file(installer.nsi.in ${script} @ONLY)

set(icon ${PROJECT_SOURCE_DIR}/assets/jiajian.ico)
add_custom_command(OUTPUT ${JIAJIAN_WINDOWS_SETUP}
    COMMAND ${JIAJIAN_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 -NOCD "-XSetDateSave off"
        -DJIAJIAN_EXE=$<TARGET_FILE:jiajian> -DJIAJIAN_LICENSE=${license} -DJIAJIAN_LICENSE_PAGE=${license_page} -DJIAJIAN_ICON=${icon}
        -DJIAJIAN_OUTFILE=${JIAJIAN_WINDOWS_SETUP}
        ${script}
    DEPENDS jiajian ${script} ${license} ${license_page} ${icon}
    COMMENT "Installer: jiajian-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
add_custom_target(jiajian_installer ALL DEPENDS ${JIAJIAN_WINDOWS_SETUP})
