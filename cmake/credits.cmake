# The about window's credit lines, set when the program is built. They are
# also the package's author and contact. Each value is kept once here; the
# variables ending in _CXX are the same texts escaped for a C++ string
# literal, for the configured header the windows read.
set(JIAJIAN_AUTHOR "加减组" CACHE STRING "Author named on the about window")
set(JIAJIAN_MAKER "加减开源练习软件" CACHE STRING "Maker named on the about window")
set(JIAJIAN_PHONE "未设置" CACHE STRING "Telephone number on the about window, after 电话：")
set(JIAJIAN_EMAIL "jiajian@example.org" CACHE STRING "Contact address on the about window, after E-mail:")

foreach(credit IN ITEMS AUTHOR MAKER PHONE EMAIL)
    set(value "${JIAJIAN_${credit}}")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    set(JIAJIAN_${credit}_CXX "${value}")
endforeach()

# The same texts for XML files (the AppStream metainfo): jiajian_xml_escape
# turns the five characters XML gives a meaning into entities, so a value
# such as "张老师 & 李老师" or "<作者>" is shown as written.
function(jiajian_xml_escape out value)
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    string(REPLACE "\"" "&quot;" value "${value}")
    string(REPLACE "'" "&apos;" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(credit IN ITEMS AUTHOR MAKER PHONE EMAIL)
    jiajian_xml_escape(JIAJIAN_${credit}_XML "${JIAJIAN_${credit}}")
endforeach()

# On Linux the author and the address also make the Debian package's
# Maintainer and the changelog's signature, "name <address>". No escape
# exists there: a name holding one of "(),:;<>@[\] or a line break would
# read as a second address, a comment or a group, so configure stops and
# says which value to change.
if(JIAJIAN_WITH_QT AND UNIX AND NOT APPLE)
    string(STRIP "${JIAJIAN_AUTHOR}" jiajian_name)
    if(jiajian_name STREQUAL "")
        message(FATAL_ERROR "JIAJIAN_AUTHOR is empty: the Debian package's Maintainer field needs a name")
    endif()
    if(jiajian_name MATCHES "[][()<>@,;:\\\"\n\r\t]")
        message(FATAL_ERROR
            "JIAJIAN_AUTHOR=\"${JIAJIAN_AUTHOR}\" cannot stand as the name in the Debian package's "
            "Maintainer field (name <address>): leave out the characters \" ( ) , : ; < > @ [ \\ ] "
            "and line breaks, for example -DJIAJIAN_AUTHOR=\"张老师 & 李老师\"")
    endif()
    set(jiajian_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
    if(NOT JIAJIAN_EMAIL MATCHES "^[A-Za-z0-9._%+-]+@${jiajian_label}(\\.${jiajian_label})+$")
        message(FATAL_ERROR
            "JIAJIAN_EMAIL=\"${JIAJIAN_EMAIL}\" is not an e-mail address the Debian package's Maintainer "
            "field can hold: write it as name@school.example, with letters, digits and . _ % + - "
            "before the @ and a domain name after it")
    endif()
    set(JIAJIAN_MAINTAINER "${jiajian_name} <${JIAJIAN_EMAIL}>")
endif()
