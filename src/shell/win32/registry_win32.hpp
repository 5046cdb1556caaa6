// The real Windows registry behind the program's Registry interface.
#pragma once

#include "shell/registry.hpp"

namespace mirvo::win32 {

using shell::HResult;
using shell::RegistryKey;
using shell::RootKey;

// Holds no state: every call goes straight to the Win32 registry functions, so one instance can
// serve any number of keys. A failure comes back as an HResult made from the Win32 status.
class Win32Registry final : public shell::Registry {
 public:
  [[nodiscard]] std::expected<std::unique_ptr<RegistryKey>, HResult> open_key(RootKey root, std::string_view path,
                                                               std::uint32_t access) override;
  [[nodiscard]] std::expected<std::unique_ptr<RegistryKey>, HResult> create_key(RootKey root, std::string_view path,
                                                                 std::uint32_t access) override;
  std::string message(HResult code) override;
};

}  // namespace mirvo::win32
