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
