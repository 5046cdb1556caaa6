// The navigation rule: the window shows the service's own host; web addresses
// on every other host go to the default browser.
#pragma once

#include <optional>
#include <string>

#include "shell/shell.hpp"

namespace mirvo {

struct NavigationDecision {
  bool allow = true;
  std::string external_url;  // handed to the default browser when not allowed; empty: handed to no one
};

NavigationDecision decide_navigation(const url::Url& target, const std::optional<std::string>& service_host);

// Applies the decision: opens refused web addresses with `opener` (its failure
// is dropped) and returns whether the web view may go ahead.
bool handle_navigation(const url::Url& target, const std::optional<std::string>& service_host,
                       shell::UrlOpener& opener);

}  // namespace mirvo
