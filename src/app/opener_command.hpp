// The URL opener: the page script that turns new-window link clicks into
// requests, and the one host command that those requests reach.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

// Installed in every document: cancels clicks on http, https, mailto and tel
// links that would open a new window (target "_blank", or Ctrl/Shift held)
// and asks the host to open the address instead.
std::string_view link_click_script();

// "plugin:opener|open_url" with exactly one argument, `url`, a text that
// parses as an http, https, mailto or tel address. The re-serialized address
// goes to the opener; anything else is refused with the not-allowed text.
shell::CommandReply run_open_url_command(shell::UrlOpener& opener, std::string_view args_json);

}  // namespace mirvo
