#include "shell/win32/text.hpp"

#include <windows.h>

#include <string>

#include "shell/win32/handles.hpp"

namespace mirvo::win32 {

std::string system_message(unsigned long code) {
  // FormatMessageW knows Win32 codes; an HRESULT that wraps one is looked up by its code.
  DWORD lookup = (code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFFu) : code;
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, lookup, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  UniqueLocalString owner(buffer);
  if (length == 0 || buffer == nullptr) return "Unknown error " + std::to_string(static_cast<long>(code));
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  return to_utf8(text);
}

std::string os_error_text(unsigned long code) {
  return system_message(code) + " (os error " + std::to_string(static_cast<long>(static_cast<LONG>(code))) + ")";
}

}  // namespace mirvo::win32
