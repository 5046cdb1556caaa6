// The service is one origin: its scheme, host and port. The window, the page
// bridge's grants and notifications belong to documents of exactly that
// origin; the same host over plain http or on another port is someone else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace mirvo {

class ServiceOrigin {
 public:
  explicit ServiceOrigin(const url::Url& service_address);
  // Nothing when the address does not parse or has no host.
  static std::optional<ServiceOrigin> of(std::string_view service_address);

  // Whether `address` lies on the service's origin: the same scheme, host
  // and port. Credentials, path, query and fragment do not take part.
  bool matches(const url::Url& address) const;
  // An address that does not parse is nobody's.
  bool matches(std::string_view address) const;
  // A blob: address carries the origin that made it ("blob:https://host/id");
  // only the service's own blob: documents count as the service's.
  bool owns_blob(const url::Url& address) const;
  // A document the window may keep: the service's own or its blob:.
  bool owns_document(const url::Url& address) const { return matches(address) || owns_blob(address); }
  bool owns_document(std::string_view address) const;

  bool is_secure() const { return scheme_ == "https"; }
  const std::string& host() const { return host_; }

 private:
  std::string scheme_;
  std::string host_;
  std::optional<std::uint16_t> port_;
};

}  // namespace mirvo
