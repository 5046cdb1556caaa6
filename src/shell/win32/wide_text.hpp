// Windows' UTF-16 text (wchar_t) in and out of the program's UTF-8, through
// the shared conversions of shell/utf.hpp. Ill-formed input on either side
// becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "shell/utf.hpp"

namespace mirvo::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline std::wstring to_utf16(std::string_view text) {
  const std::u16string wide = shell::utf8_to_utf16(text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string to_utf8(std::wstring_view text) {
  const std::u16string units(text.begin(), text.end());
  return shell::utf16_to_utf8_lossy(units);
}

}  // namespace mirvo::win32
