#include "app/navigation.hpp"

namespace mirvo {

namespace {

bool is_web_scheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Addresses that belong to a program of the desktop (the mail client, the
// dialler) rather than to any window.
bool has_desktop_handler(const std::string& scheme) { return scheme == "mailto" || scheme == "tel"; }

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

NavigationDecision NavigationRule::decide(const shell::Navigation& navigation) {
  NavigationDecision decision = decide_navigation(navigation.target, service_);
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
