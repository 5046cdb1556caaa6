// UTF-8 (the program's text) to UTF-16 (Windows' text) and back.
#pragma once

#include <string>
#include <string_view>

namespace mirvo::win32 {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring to_utf16(std::string_view text);
// Ill-formed UTF-16 (an unpaired surrogate) becomes U+FFFD.
std::string to_utf8(std::wstring_view text);

// The system's message for a Win32 error or HRESULT, then " (os error N)".
std::string os_error_text(unsigned long code);
// The system's message alone, without its trailing line break.
std::string system_message(unsigned long code);

}  // namespace mirvo::win32
