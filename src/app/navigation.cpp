#include "app/navigation.hpp"

namespace mirvo {

NavigationDecision decide_navigation(const url::Url& target, const std::optional<std::string>& service_host) {
  // Only web addresses are ruled; about:, data:, blob:, mailto: and the rest
  // stay with the web view.
  if (target.scheme != "http" && target.scheme != "https") return {};
  // The host alone decides: scheme, port, credentials, path, query and
  // fragment do not take part.
  if (target.host == service_host) return {};
  return {.allow = false, .external_url = target.href()};
}

bool handle_navigation(const url::Url& target, const std::optional<std::string>& service_host,
                       shell::UrlOpener& opener) {
  const NavigationDecision decision = decide_navigation(target, service_host);
  if (!decision.allow) (void)opener.open_url(decision.external_url);
  return decision.allow;
}

}  // namespace mirvo
