// Lines for standard error. The executable has no console, but a parent that
// gave it pipes (a test, a launcher) reads them there.
#pragma once

#include <windows.h>

#include <string_view>

namespace mirvo::win32 {

inline void write_standard_error(std::string_view text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace mirvo::win32
