#include "shell/win32/text.hpp"

#include <windows.h>

#include <string>

#include "shell/win32/handles.hpp"

namespace mirvo::win32 {

std::wstring to_utf16(std::string_view text) {
  if (text.empty()) return {};
  // Without MB_ERR_INVALID_CHARS the conversion replaces ill-formed input with U+FFFD.
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

std::string to_utf8(std::wstring_view text) {
  std::string result;
  result.reserve(text.size());
  auto append = [&result](char32_t c) {
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | (c >> 12));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (c >> 18));
      result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  // Decoded by hand: WideCharToMultiByte's handling of lone surrogates differs
  // between Windows versions, and the replacement must be U+FFFD everywhere.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      append(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append(0xFFFD);
    } else {
      append(unit);
    }
  }
  return result;
}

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
