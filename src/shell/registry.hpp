// The few registry operations that start-with-system needs, with HRESULT-style
// status codes as values. The Windows backend gives the real registry; tests
// give an in-memory one.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::shell {

using HResult = std::int32_t;

inline constexpr HResult hresult_from_win32(std::uint32_t code) {
  return code == 0 ? 0 : static_cast<HResult>(0x80070000u | (code & 0xFFFFu));
}

inline constexpr HResult s_ok = 0;
inline constexpr HResult e_file_not_found = hresult_from_win32(2);
inline constexpr HResult e_access_denied = hresult_from_win32(5);
inline constexpr HResult e_invalid_data = hresult_from_win32(13);
inline constexpr HResult e_no_unicode_translation = hresult_from_win32(1113);

enum class RootKey { local_machine, current_user };

// Registry value types, with Windows' numbers.
inline constexpr std::uint32_t reg_sz = 1;
inline constexpr std::uint32_t reg_expand_sz = 2;
inline constexpr std::uint32_t reg_binary = 3;
inline constexpr std::uint32_t reg_dword = 4;

// Access masks, with Windows' numbers.
inline constexpr std::uint32_t key_read = 0x20019;
inline constexpr std::uint32_t key_write = 0x20006;

struct RegistryValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;  // raw bytes; text is UTF-16LE
};

// An open key; closed when destroyed. Names are UTF-8.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  [[nodiscard]] virtual std::expected<RegistryValue, HResult> query_value(std::string_view name) = 0;
  [[nodiscard]] virtual HResult set_value(std::string_view name, std::uint32_t type, const std::vector<std::uint8_t>& data) = 0;
  [[nodiscard]] virtual HResult delete_value(std::string_view name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key; e_file_not_found when it does not exist.
  [[nodiscard]] virtual std::expected<std::unique_ptr<RegistryKey>, HResult> open_key(RootKey root, std::string_view path,
                                                                       std::uint32_t access) = 0;
  // Opens a key, creating it (and missing parents) when absent.
  [[nodiscard]] virtual std::expected<std::unique_ptr<RegistryKey>, HResult> create_key(RootKey root, std::string_view path,
                                                                         std::uint32_t access) = 0;
  // The system's message text for a status code, without a trailing line break.
  virtual std::string message(HResult code) = 0;
};

}  // namespace mirvo::shell
