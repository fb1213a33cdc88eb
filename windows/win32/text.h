#pragma once

// Texts are UTF-8 in the drill and the forms, UTF-16 at the Win32 boundary.

#include <string>
#include <string_view>

namespace jiajian::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace jiajian::win32
