/*
 * Wraps the Win32 registry calls behind the program's Registry and RegistryKey interfaces. Paths
 * and names are turned to UTF-16 first, and each Win32 status becomes an HResult. Each opened key
 * is held in a UniqueHkey inside the key object returned to the caller.
 */
#include "shell/win32/registry_win32.hpp"

#include <windows.h>

#include "shell/win32/handles.hpp"
#include "shell/win32/text.hpp"

namespace mirvo::win32 {

using namespace shell;

namespace {

// Any root other than local_machine maps to the current user's hive.
HKEY root_handle(RootKey root) {
  return root == RootKey::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(UniqueHkey key) : key_(std::move(key)) {}

  std::expected<RegistryValue, HResult> query_value(std::string_view name) override {
    std::wstring wide_name = to_utf16(name);
    RegistryValue value;
    DWORD type = 0;
    DWORD size = 0;
    // This first call passes no buffer and only learns the value's type and byte size.
    LSTATUS status = RegQueryValueExW(key_.get(), wide_name.c_str(), nullptr, &type, nullptr, &size);
    // The value can grow between the two calls; ask again until it fits.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      value.data.resize(size);
      DWORD got = size;
      status = RegQueryValueExW(key_.get(), wide_name.c_str(), nullptr, &type,
                                size ? value.data.data() : nullptr, &got);
      if (status == ERROR_SUCCESS) {
        value.data.resize(got);
        value.type = type;
        return value;
      }
      // Grows to the size the system reported, or doubles when that size is no larger. For
      // example, size 16 with got 40 retries with 40 bytes.
      if (status == ERROR_MORE_DATA) size = got > size ? got : size * 2;
    }
    // Any other status, a missing value among them, ends the loop as an error.
    return std::unexpected(hresult_from_win32(static_cast<std::uint32_t>(status)));
  }

  HResult set_value(std::string_view name, std::uint32_t type, const std::vector<std::uint8_t>& data) override {
    std::wstring wide_name = to_utf16(name);
    // The data's byte count is cast to DWORD, and the type is passed through unchecked.
    return hresult_from_win32(static_cast<std::uint32_t>(RegSetValueExW(
        key_.get(), wide_name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()))));
  }

  HResult delete_value(std::string_view name) override {
    std::wstring wide_name = to_utf16(name);
    return hresult_from_win32(static_cast<std::uint32_t>(RegDeleteValueW(key_.get(), wide_name.c_str())));
  }

 private:
  UniqueHkey key_;
};

}  // namespace

std::expected<std::unique_ptr<RegistryKey>, HResult> Win32Registry::open_key(RootKey root, std::string_view path,
                                                                            std::uint32_t access) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(root_handle(root), to_utf16(path).c_str(), 0, access, &key);
  if (status != ERROR_SUCCESS) return std::unexpected(hresult_from_win32(static_cast<std::uint32_t>(status)));
  return std::make_unique<Win32RegistryKey>(UniqueHkey(key));
}

std::expected<std::unique_ptr<RegistryKey>, HResult> Win32Registry::create_key(RootKey root, std::string_view path,
                                                                              std::uint32_t access) {
  HKEY key = nullptr;
  // Opens the key if it exists, or creates it along with any missing parent keys; non-volatile
  // keys survive a restart.
  LSTATUS status = RegCreateKeyExW(root_handle(root), to_utf16(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   access, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return std::unexpected(hresult_from_win32(static_cast<std::uint32_t>(status)));
  return std::make_unique<Win32RegistryKey>(UniqueHkey(key));
}

std::string Win32Registry::message(HResult code) { return system_message(static_cast<unsigned long>(code)); }

}  // namespace mirvo::win32
