// The full path of this process's executable file.
#pragma once

#include <windows.h>

#include <expected>
#include <string>

namespace mirvo::win32 {

// GetModuleFileNameW with a buffer that grows until a long path fits; the
// Win32 error code when the path cannot be read.
[[nodiscard]] inline std::expected<std::wstring, DWORD> executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::unexpected(GetLastError());
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return std::unexpected(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    path.resize(path.size() * 2);
  }
}

}  // namespace mirvo::win32
