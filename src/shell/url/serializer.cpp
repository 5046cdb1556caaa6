// The URL serializer and the URL API's getters.
#include <string>

#include "shell/url/scheme.hpp"
#include "shell/url/url.hpp"

namespace mirvo::url {

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::href() const {
  std::string out = protocol();
  if (host) {
    out += "//";
    // Credentials appear only when there is a host; an empty username with a password gives
    // ":pw@".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += '@';
    }
    out += host_and_port();
  } else if (!has_opaque_path && path.size() > 1 && path.front().empty()) {
    // Without "/." the path "//x" would read back as a host.
    out += "/.";
  }
  out += pathname();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_and_port() const {
  if (!host) return "";
  // No comparison with default_port is made here; an absent port simply prints the bare host.
  if (!port) return *host;
  return *host + ":" + std::to_string(*port);
}

std::string Url::hostname() const { return host.value_or(""); }

std::string Url::port_text() const { return port ? std::to_string(*port) : ""; }

std::string Url::pathname() const {
  if (has_opaque_path) return opaque_path;
  std::string out;
  // Each segment gets its own leading slash: ["a", ""] gives "/a/", and an empty list gives "".
  for (const auto& segment : path) out += "/" + segment;
  return out;
}

// An empty query returns "" just like a missing one; only href() tells them apart.
std::string Url::search() const { return query && !query->empty() ? "?" + *query : ""; }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : ""; }

}  // namespace mirvo::url
