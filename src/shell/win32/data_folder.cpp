#include "shell/win32/data_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/win32/handles.hpp"
#include "shell/win32/text.hpp"

namespace mirvo::win32 {
namespace {

// FOLDERID_LocalAppData, written out: the import library's definition comes
// with its whole table of identifiers (some 40 KB).
constexpr KNOWNFOLDERID local_app_data{0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

bool is_directory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD create_with_parents(const std::wstring& path) {
  if (is_directory(path)) return ERROR_SUCCESS;
  std::size_t cut = path.find_last_of(L"\\/");
  // Stop at a drive root ("C:\") or a share root, which cannot be created.
  if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L':' && path[cut - 1] != L'\\') {
    DWORD parent = create_with_parents(path.substr(0, cut));
    if (parent != ERROR_SUCCESS) return parent;
  }
  if (CreateDirectoryW(path.c_str(), nullptr)) return ERROR_SUCCESS;
  DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS && is_directory(path) ? ERROR_SUCCESS : error;
}

}  // namespace

shell::Result<std::wstring> prepare_data_folder(const DataFolderRule& rule) {
  wchar_t* base = nullptr;
  HRESULT status = SHGetKnownFolderPath(local_app_data, 0, nullptr, &base);
  UniqueCoTaskString owner(base);
  if (FAILED(status) || !base || !rule) return std::wstring();

  const std::wstring folder = to_utf16(rule(to_utf8(base)));
  if (folder.empty()) return folder;
  DWORD error = create_with_parents(folder);
  if (error != ERROR_SUCCESS) return std::unexpected(shell::Error{os_error_text(error)});
  return folder;
}

}  // namespace mirvo::win32
