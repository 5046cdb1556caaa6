// Hands addresses to the desktop's default handler through GIO.
#pragma once

#include "shell/shell.hpp"

namespace mirvo::gtk {

class GioUrlOpener final : public shell::UrlOpener {
 public:
  [[nodiscard]] shell::Result<> open_url(std::string_view address) override;
};

}  // namespace mirvo::gtk
