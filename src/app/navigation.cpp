#include "app/navigation.hpp"

namespace mirvo {

namespace {

bool is_web_scheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// A blob: address carries the origin that made it ("blob:https://host/id").
// Only the service's own may become the window's document: another site's
// blob would be a full page of that site in a window with no address bar.
bool is_service_blob(const url::Url& target, const std::optional<std::string>& service_host) {
  if (!target.has_opaque_path) return false;
  const auto inner = url::parse(target.opaque_path);
  return inner && is_web_scheme(inner->scheme) && inner->host == service_host;
}

}  // namespace

NavigationDecision decide_navigation(const url::Url& target, const std::optional<std::string>& service_host) {
  // The service's own blob: documents stay; another origin's are refused and
  // go nowhere, since no browser can open them.
  if (target.scheme == "blob") return {.allow = is_service_blob(target, service_host)};
  // Only web addresses are ruled; about:, data:, mailto: and the rest stay
  // with the web view.
  if (!is_web_scheme(target.scheme)) return {};
  // The host alone decides: scheme, port, credentials, path, query and
  // fragment do not take part.
  if (target.host == service_host) return {};
  return {.allow = false, .external_url = target.href()};
}

bool handle_navigation(const url::Url& target, const std::optional<std::string>& service_host,
                       shell::UrlOpener& opener) {
  const NavigationDecision decision = decide_navigation(target, service_host);
  // A browser that does not open leaves the user where they were: the page
  // stays, and a handler has no one to report to.
  if (!decision.allow && !decision.external_url.empty()) (void)opener.open_url(decision.external_url);
  return decision.allow;
}

}  // namespace mirvo
