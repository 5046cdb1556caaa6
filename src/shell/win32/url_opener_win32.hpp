// Hands an address to the Windows shell's default action.
#pragma once

#include "shell/shell.hpp"

namespace mirvo::win32 {

class Win32UrlOpener final : public shell::UrlOpener {
 public:
  [[nodiscard]] shell::Result<> open_url(std::string_view address) override;
};

}  // namespace mirvo::win32
