/*
 * Tests serve_local_request, which answers a request path by querying an AssetLookup callback.
 * lookup_over builds that callback over a fixed map. Unmatched paths fall back to /index.html, a
 * more specific entry wins, and the content type follows the extension of the entry found. Without
 * a front page the result is an error string that names the path.
 */
#include "shell/local_origin.hpp"

#include <gtest/gtest.h>

#include <map>

namespace mirvo::shell {
namespace {

AssetLookup lookup_over(std::map<std::string, std::string, std::less<>> assets) {
  // The map is moved into the lambda so the callback owns its data; std::less<> lets find take the
  // string_view key without building a std::string.
  return [assets = std::move(assets)](std::string_view key) -> std::optional<std::string> {
    const auto found = assets.find(key);
    return found == assets.end() ? std::nullopt : std::optional(found->second);
  };
}

TEST(LocalOrigin, EveryPathAnswersWithTheFrontPage) {
  const auto assets = lookup_over({{"/index.html", "<p>page</p>"}});
  // Trailing slashes, percent escapes, an invalid escape such as /%FF, a lone % and an encoded
  // slash all still end at the front page, so none of these paths makes the request fail.
  for (const char* path : {"/", "", "/index.html", "/index", "/index/", "/chat/settings", "/chat/settings/",
                           "/missing.png", "/%69ndex.html", "/%FF", "/a%2Fb", "/%"}) {
    const auto response = serve_local_request(path, assets);
    ASSERT_TRUE(response.has_value()) << path;
    EXPECT_EQ(response->status, 200) << path;
    EXPECT_EQ(response->content_type, "text/html") << path;
    EXPECT_EQ(response->body, "<p>page</p>") << path;
  }
}

// Candidates in order: the name, name + ".html", name + "/index.html", the
// front page; the content type follows the entry that was found.
TEST(LocalOrigin, PrefersTheMostSpecificEntry) {
  const auto assets = lookup_over({
      {"/index.html", "front"},
      {"/about.html", "about"},
      {"/docs/index.html", "docs"},
      {"/logo.png", "png"},
      {"/data.bin", "bin"},
      {"/\xEF\xBF\xBD.css", "replacement"},
  });
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  // /%FF.css and the raw byte 0xEA both reach the entry whose name holds the replacement sequence,
  // so bytes that do not form valid UTF-8 after decoding are replaced before lookup. /docs/x
  // matches no candidate and falls to the front page.
  for (const auto& c : {Case{"/about", "about", "text/html"}, Case{"/docs/", "docs", "text/html"},
                        Case{"/logo.png", "png", "image/png"}, Case{"/data.bin", "bin", "application/octet-stream"},
                        Case{"/%FF.css", "replacement", "text/css"}, Case{"/docs/x", "front", "text/html"},
                        // Without the leading "/" the path names the same entries.
                        Case{"about", "about", "text/html"}, Case{"%FF.css", "replacement", "text/css"},
                        Case{"\xEA.css", "replacement", "text/css"}}) {
    const auto response = serve_local_request(c.path, assets);
    ASSERT_TRUE(response.has_value()) << c.path;
    EXPECT_EQ(response->body, c.body) << c.path;
    EXPECT_EQ(response->content_type, c.type) << c.path;
  }
}

TEST(LocalOrigin, FailsWithoutAFrontPage) {
  // With no /index.html the fallback has nothing to return, so the call fails.
  const auto response = serve_local_request("/chat/x%20y", lookup_over({{"/other.html", "other"}}));
  ASSERT_FALSE(response.has_value());
  // The error keeps the path as given, with %20 still encoded.
  EXPECT_EQ(response.error(), "asset not found: /chat/x%20y");
}

}  // namespace
}  // namespace mirvo::shell
