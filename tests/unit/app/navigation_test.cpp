#include "app/navigation.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace mirvo {
namespace {

const ServiceOrigin service(*url::parse("https://mirvo.tovrel.ru/#chat"));

TEST(Navigation, OnlyTheServiceOriginStaysAndOnlyWebMailAndPhoneGoOut) {
  struct Case {
    const char* target;
    const char* external;  // nullptr: stays in the window; "": refused and handed to no one
  };
  const Case cases[] = {
      {"https://mirvo.tovrel.ru/#chat", nullptr},
      {"https://mirvo.tovrel.ru/chat/42?x=1#y", nullptr},
      {"https://mirvo.tovrel.ru:443/", nullptr},
      {"https://user:pw@MIRVO.TOVREL.RU/", nullptr},
      {"blob:https://mirvo.tovrel.ru/1234", nullptr},
      // The same host is another origin over plain http or on another port.
      {"http://mirvo.tovrel.ru/", "http://mirvo.tovrel.ru/"},
      {"https://mirvo.tovrel.ru:8443/", "https://mirvo.tovrel.ru:8443/"},
      {"http://mirvo.tovrel.ru:443/", "http://mirvo.tovrel.ru:443/"},
      // Look-alikes, subdomains and parents are other hosts.
      {"https://mirvo.tovrel.ru./", "https://mirvo.tovrel.ru./"},
      {"https://sub.mirvo.tovrel.ru/", "https://sub.mirvo.tovrel.ru/"},
      {"https://mirvo.tovrel.ru.example/", "https://mirvo.tovrel.ru.example/"},
      {"https://mirvo-tovrel.ru/", "https://mirvo-tovrel.ru/"},
      {"https://tovrel.ru/", "https://tovrel.ru/"},
      {"https://EXAMPLE.org/Path?q", "https://example.org/Path?q"},
      {"https://пример.рф/", "https://xn--e1afmkfd.xn--p1ai/"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"http://mirvo.localhost/", "http://mirvo.localhost/"},
      // Mail and telephone belong to the desktop's programs.
      {"mailto:a@b.c?subject=hi", "mailto:a@b.c?subject=hi"},
      {"tel:+7-900-000-00-00", "tel:+7-900-000-00-00"},
      // Nothing else may replace the chat, and nothing else goes out.
      {"about:blank", ""},
      {"about:srcdoc", ""},
      {"data:text/html,hi", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"foo:bar", ""},
      {"mirvo://localhost/index.html", ""},
      {"blob:http://mirvo.tovrel.ru/1234", ""},
      {"blob:https://mirvo.tovrel.ru:8443/1234", ""},
      {"blob:https://attacker.example/1234", ""},
      {"blob:https://sub.mirvo.tovrel.ru/1234", ""},
      {"blob:null/1234", ""},
      {"blob:data:text/html,hi", ""},
      {"blob:mirvo://localhost/1234", ""},
  };
  for (const Case& c : cases) {
    auto target = url::parse(c.target);
    ASSERT_TRUE(target) << c.target;
    const NavigationDecision decision = decide_navigation(*target, service);
    EXPECT_EQ(decision.allow, c.external == nullptr) << c.target;
    if (c.external) {
      EXPECT_EQ(decision.external_url, c.external) << c.target;
    }
  }
}

TEST(Navigation, AddressesGoOutOncePerGestureOrWhenTheServicePageAsks) {
  struct Step {
    const char* target;
    std::optional<std::uint64_t> gesture;
    const char* initiator;
    bool handed_out;
  };
  // One rule through the whole table: it remembers the last gesture it used.
  const char* const page = "https://mirvo.tovrel.ru/";  // the service's page, as its referrer names it
  const char* const other = "https://frame.example/";
  const Step steps[] = {
      // A script of a frame, or of a page that is not the service's: never.
      {"https://example.org/1", std::nullopt, other, false},
      {"mailto:a@b.c", std::nullopt, other, false},
      {"https://example.org/1", std::nullopt, "", false},
      {"https://example.org/1", std::nullopt, "http://mirvo.tovrel.ru/", false},
      {"https://example.org/1", std::nullopt, "https://mirvo.tovrel.ru:8443/", false},
      // The service's page may send the user on without an input.
      {"https://example.org/2", std::nullopt, page, true},
      {"tel:+1", std::nullopt, page, true},
      // A user's click: once, then its repeats by script go nowhere.
      {"https://example.org/3", 5, other, true},
      {"https://example.org/4", 5, other, false},
      {"mailto:a@b.c", 5, other, false},
      // The next input opens once again.
      {"https://example.org/5", 6, other, true},
      {"https://example.org/6", 6, other, false},
      // The service's page is not held to the gesture.
      {"https://example.org/7", 6, page, true},
      {"https://example.org/8", 7, page, true},
      {"https://example.org/9", 7, other, false},
      // What stays in the window uses no gesture up.
      {"https://mirvo.tovrel.ru/x", 8, other, false},
      {"https://example.org/10", 8, other, true},
      // Refused for everyone, whoever asks.
      {"about:blank", 9, page, false},
      {"foo:bar", 10, other, false},
      {"https://example.org/11", 10, other, true},
  };
  NavigationRule rule(service);
  for (const Step& step : steps) {
    const auto decision = rule.decide(
        {.address = step.target, .gesture = step.gesture, .initiator = step.initiator});
    EXPECT_EQ(!decision.external_url.empty(), step.handed_out) << step.target;
    EXPECT_EQ(decision.allow, std::string_view(step.target).starts_with("https://mirvo.tovrel.ru/")) << step.target;
  }
}

TEST(Navigation, HandlerOpensRefusedAddressesAndIgnoresOpenerFailures) {
  testing::Recorder recorder;
  testing::FakeUrlOpener opener(recorder);
  recorder.failing = {"open_url https://example.org/"};
  NavigationRule rule(service);
  EXPECT_FALSE(handle_navigation(rule, {.address = "https://example.org", .gesture = 1}, opener));
  EXPECT_TRUE(handle_navigation(rule, {.address = "https://mirvo.tovrel.ru/x"}, opener));
  EXPECT_FALSE(handle_navigation(rule, {.address = "tel:+1", .initiator = "https://mirvo.tovrel.ru/chat"}, opener));
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/", "tel:+1"}));
}

TEST(ServiceOrigin, ComparesSchemeHostAndPort) {
  const auto origin = ServiceOrigin::of("https://Mirvo.Tovrel.RU:8443/#chat");
  ASSERT_TRUE(origin);
  EXPECT_TRUE(origin->matches("https://mirvo.tovrel.ru:8443/other?x"));
  EXPECT_FALSE(origin->matches("https://mirvo.tovrel.ru/"));
  EXPECT_FALSE(origin->matches("wss://mirvo.tovrel.ru:8443/"));
  EXPECT_FALSE(origin->matches("not an address"));
  EXPECT_TRUE(origin->owns_document("blob:https://mirvo.tovrel.ru:8443/id"));
  EXPECT_FALSE(origin->owns_document("blob:https://mirvo.tovrel.ru/id"));
  EXPECT_FALSE(ServiceOrigin::of("not an address"));
  EXPECT_FALSE(ServiceOrigin::of("mailto:a@b.c"));
}

}  // namespace
}  // namespace mirvo
