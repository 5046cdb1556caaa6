// The URL parser: parsing the serialization of a parsed URL gives the same
// record and the same serialization back, with and without a base URL.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "shell/url/url.hpp"

namespace {

using mirvo::fuzz::check;
using mirvo::url::Url;

bool same_record(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.username == b.username && a.password == b.password && a.host == b.host &&
         a.port == b.port && a.has_opaque_path == b.has_opaque_path && a.opaque_path == b.opaque_path &&
         a.path == b.path && a.query == b.query && a.fragment == b.fragment;
}

// Every getter, so that the sanitizers see them run on odd records.
std::size_t touch_getters(const Url& url) {
  return url.protocol().size() + url.host_and_port().size() + url.hostname().size() + url.port_text().size() +
         url.pathname().size() + url.search().size() + url.hash().size() + (url.is_special() ? 1 : 0);
}

void check_idempotent(std::string_view input, const Url* base) {
  const auto first = mirvo::url::parse(input, base);
  if (!first) return;
  touch_getters(*first);
  const std::string href = first->href();
  const auto second = mirvo::url::parse(href);
  check(second.has_value(), "a serialized URL parses again", href);
  check(same_record(*first, *second), "re-parsing a serialized URL gives the same record", href);
  check(second->href() == href, "re-serializing gives the same text", href + " became " + second->href());
}

// Bases of each kind: special, file, non-special with a path, opaque path.
const std::array<Url, 4>& bases() {
  static const std::array<Url, 4> parsed = [] {
    std::array<Url, 4> result;
    const std::array<std::string_view, 4> texts = {
        "https://mirvo.tovrel.ru/#chat",
        "file:///C:/dir/file?q",
        "web+demo://host/a/b/c?x#y",
        "mailto:someone@example.org",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) result[i] = *mirvo::url::parse(texts[i]);
    return result;
  }();
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_idempotent(input, nullptr);
  for (const Url& base : bases()) check_idempotent(input, &base);
  return 0;
}
