/*
 * Converts the address to UTF-16 and gives it to ShellExecuteExW without a verb, so the shell's
 * default action runs; a failure becomes an error built from GetLastError.
 */
#include "shell/win32/url_opener_win32.hpp"

#include <windows.h>
#include <shellapi.h>

#include "shell/win32/text.hpp"

namespace mirvo::win32 {

shell::Result<> Win32UrlOpener::open_url(std::string_view address) {
  std::wstring file = to_utf16(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = 0;
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return {};
  return std::unexpected(shell::Error{os_error_text(GetLastError())});
}

}  // namespace mirvo::win32
