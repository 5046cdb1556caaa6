/*
 * Keeps the service's scheme, host and port as the URL parser gives them, and compares other
 * addresses with them. The string overloads parse first, and an address that fails to parse
 * matches nothing. A blob: address is judged by the origin parsed from its opaque path.
 */
#include "app/service_origin.hpp"

namespace mirvo {

ServiceOrigin::ServiceOrigin(const url::Url& service_address)
    : scheme_(service_address.scheme), host_(service_address.host.value_or("")), port_(service_address.port) {}

std::optional<ServiceOrigin> ServiceOrigin::of(std::string_view service_address) {
  const auto parsed = url::parse(service_address);
  // An empty host is refused like a missing one, so a ServiceOrigin made through `of` always has a
  // host.
  if (!parsed || !parsed->host || parsed->host->empty()) return std::nullopt;
  return ServiceOrigin(*parsed);
}

bool ServiceOrigin::matches(const url::Url& address) const {
  // The parser has lower-cased scheme and host and dropped a default port, so
  // equal origins are equal texts.
  return address.scheme == scheme_ && address.host == host_ && address.port == port_;
}

bool ServiceOrigin::matches(std::string_view address) const {
  const auto parsed = url::parse(address);
  return parsed && matches(*parsed);
}

bool ServiceOrigin::owns_blob(const url::Url& address) const {
  // Only a blob: address with an opaque path is looked into.
  if (address.scheme != "blob" || !address.has_opaque_path) return false;
  const auto inner = url::parse(address.opaque_path);
  return inner && matches(*inner);
}

bool ServiceOrigin::owns_document(std::string_view address) const {
  const auto parsed = url::parse(address);
  return parsed && owns_document(*parsed);
}

}  // namespace mirvo
