// The navigation rule: the window's top-level document is only ever the
// service's (its exact origin) or the service's own blob:. Web, mail and
// telephone addresses go to the desktop's handlers instead, when the user
// asked for them; everything else is refused and the chat stays. New windows
// and other programs' schemes go through the same rule and the same memory of
// the user's gestures, whichever engine reports them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/service_origin.hpp"
#include "shell/shell.hpp"

namespace mirvo {

struct NavigationDecision {
  bool allow = true;
  std::string external_url;  // for the desktop's handler when not allowed; empty: handed to no one
};

// Where a top-level `target` belongs, whoever asked for it.
NavigationDecision decide_navigation(const url::Url& target, const ServiceOrigin& service);

// The rule with its memory of the user's gestures: a refused address reaches
// the desktop's handler only when the service's own page asked for it, or
// once for each input of the user, whether it came as a top-level navigation,
// a new window or another program's scheme. A frame that the user clicked
// into once can move the top-level page or ask for windows by script as often
// as it likes; it opens the browser once at most.
class NavigationRule {
 public:
  explicit NavigationRule(ServiceOrigin service) : service_(std::move(service)) {}

  NavigationDecision decide(const shell::Navigation& navigation);
  const ServiceOrigin& service() const { return service_; }

 private:
  NavigationDecision where_it_belongs(const shell::Navigation& navigation) const;

  ServiceOrigin service_;
  std::optional<std::uint64_t> last_handed_out_;  // the gesture whose address went out last
};

// Applies the decision: hands a refused address to `opener` (its failure is
// dropped) and returns whether the web view may go ahead.
bool handle_navigation(NavigationRule& rule, const shell::Navigation& navigation, shell::UrlOpener& opener);

}  // namespace mirvo
