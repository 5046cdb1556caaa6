// The main window: the service in a web view, with the page marker.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace mirvo {

struct Program;

// Defines the frozen `window.__MIRVO_DESKTOP__` in every document.
std::string page_marker_script(std::string_view platform);

// Creates the window `main`, whose handlers hold `program`. Ends the program
// when the address does not parse. The service's page gets the Badging API
// and its title is read for a count of unread messages.
shell::Result<> create_main_window(shell::Platform& platform, shell::Shell& shell, std::shared_ptr<Program> program,
                                   std::string_view service_address, bool start_minimized);

}  // namespace mirvo
