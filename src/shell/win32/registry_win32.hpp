// The real Windows registry behind the program's Registry interface.
#pragma once

#include "app/registry.hpp"

namespace mirvo::win32 {

class Win32Registry final : public Registry {
 public:
  std::expected<std::unique_ptr<RegistryKey>, HResult> open_key(RootKey root, std::string_view path,
                                                               std::uint32_t access) override;
  std::expected<std::unique_ptr<RegistryKey>, HResult> create_key(RootKey root, std::string_view path,
                                                                 std::uint32_t access) override;
  std::string message(HResult code) override;
};

}  // namespace mirvo::win32
