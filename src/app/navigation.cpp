#include "app/navigation.hpp"

#include <algorithm>
#include <cctype>

namespace mirvo {

namespace {

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Addresses that belong to a program of the desktop (the mail client, the
// dialler) rather than to any window.
bool has_desktop_handler(std::string_view scheme) { return scheme == "mailto" || scheme == "tel"; }

// The scheme an address starts with, in lower case, as engines read it even
// where the rest of the address does not parse; empty when there is none.
std::string scheme_of(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(address.substr(0, colon));
  const bool valid = std::ranges::all_of(scheme, [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!valid || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

NavigationDecision decide_navigation(const url::Url& target, const ServiceOrigin& service) {
  if (service.owns_document(target)) return {};
  // The same host over plain http or on another port is another origin: it
  // goes to the browser like any other site.
  if (is_web_scheme(target.scheme) || has_desktop_handler(target.scheme))
    return {.allow = false, .external_url = target.href()};
  // about:, data:, file:, javascript:, another origin's blob: and unknown
  // schemes would replace the chat with a page the user cannot leave; no
  // desktop program is meant for them.
  return {.allow = false};
}

NavigationDecision NavigationRule::where_it_belongs(const shell::Navigation& navigation) const {
  const auto target = url::parse(navigation.address);
  if (!target) {
    // Engines load some web addresses that the parser refuses (a host whose
    // mapping a newer Unicode changed, say). The rule cannot say whose they
    // are, so they never stay in the window; a web address goes to the
    // browser as the engine wrote it.
    if (is_web_scheme(scheme_of(navigation.address))) return {.allow = false, .external_url = navigation.address};
    return {.allow = false};
  }
  switch (navigation.kind) {
    case shell::NavigationKind::top_level:
      return decide_navigation(*target, service_);
    // No window of the engine's own ever opens, the service's pages included:
    // it would show any site signed in to the service, outside this rule.
    case shell::NavigationKind::new_window:
      if (is_web_scheme(target->scheme) || has_desktop_handler(target->scheme))
        return {.allow = false, .external_url = target->href()};
      return {.allow = false};
    // Of the programs registered for a scheme, only the mail client and the
    // dialler, and only for the service's own pages: a frame of another site
    // never starts a program of the desktop.
    case shell::NavigationKind::external_app:
      if (has_desktop_handler(target->scheme) && service_.matches(navigation.initiator))
        return {.allow = false, .external_url = target->href()};
      return {.allow = false};
  }
  return {.allow = false};
}

NavigationDecision NavigationRule::decide(const shell::Navigation& navigation) {
  NavigationDecision decision = where_it_belongs(navigation);
  if (decision.allow || decision.external_url.empty()) return decision;
  if (navigation.gesture && navigation.gesture != last_handed_out_) {
    last_handed_out_ = navigation.gesture;
    return decision;
  }
  // The service's page may send the user on by script (after a fetch, say);
  // anyone else needs a fresh input of the user for each address.
  if (!service_.matches(navigation.initiator)) decision.external_url.clear();
  return decision;
}

bool handle_navigation(NavigationRule& rule, const shell::Navigation& navigation, shell::UrlOpener& opener) {
  const NavigationDecision decision = rule.decide(navigation);
  // A handler that does not open leaves the user where they were: the page
  // stays, and a handler has no one to report to.
  if (!decision.allow && !decision.external_url.empty()) (void)opener.open_url(decision.external_url);
  return decision.allow;
}

}  // namespace mirvo
