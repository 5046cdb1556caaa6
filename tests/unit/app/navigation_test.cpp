#include "app/navigation.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace mirvo {
namespace {

const std::optional<std::string> service_host = "mirvo.tovrel.ru";

TEST(Navigation, WebAddressesOnOtherHostsGoToTheBrowser) {
  struct Case {
    const char* target;
    const char* external;  // nullptr: allowed; "": refused and handed to no one
  };
  const Case cases[] = {
      {"https://mirvo.tovrel.ru/#chat", nullptr},
      {"https://mirvo.tovrel.ru/chat/42?x=1#y", nullptr},
      {"http://mirvo.tovrel.ru/", nullptr},
      {"https://mirvo.tovrel.ru:8443/", nullptr},
      {"https://user:pw@MIRVO.TOVREL.RU/", nullptr},
      {"https://mirvo.tovrel.ru./", "https://mirvo.tovrel.ru./"},
      {"https://sub.mirvo.tovrel.ru/", "https://sub.mirvo.tovrel.ru/"},
      {"https://tovrel.ru/", "https://tovrel.ru/"},
      {"https://EXAMPLE.org/Path?q", "https://example.org/Path?q"},
      {"https://пример.рф/", "https://xn--e1afmkfd.xn--p1ai/"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"mirvo://localhost/index.html", nullptr},
      {"http://mirvo.localhost/", "http://mirvo.localhost/"},
      {"about:blank", nullptr},
      {"data:text/html,hi", nullptr},
      {"blob:https://mirvo.tovrel.ru/1234", nullptr},
      {"blob:http://mirvo.tovrel.ru:8080/1234", nullptr},
      {"blob:https://attacker.example/1234", ""},
      {"blob:https://sub.mirvo.tovrel.ru/1234", ""},
      {"blob:null/1234", ""},
      {"blob:data:text/html,hi", ""},
      {"blob:mirvo://localhost/1234", ""},
      {"mailto:a@b.c", nullptr},
      {"file:///etc/passwd", nullptr},
  };
  for (const Case& c : cases) {
    auto target = url::parse(c.target);
    ASSERT_TRUE(target) << c.target;
    const NavigationDecision decision = decide_navigation(*target, service_host);
    EXPECT_EQ(decision.allow, c.external == nullptr) << c.target;
    if (c.external) {
      EXPECT_EQ(decision.external_url, c.external) << c.target;
    }
  }
}

TEST(Navigation, HandlerOpensRefusedAddressesAndIgnoresOpenerFailures) {
  testing::Recorder recorder;
  testing::FakeUrlOpener opener(recorder);
  recorder.failing = {"open_url https://example.org/"};
  EXPECT_FALSE(handle_navigation(*url::parse("https://example.org"), service_host, opener));
  EXPECT_TRUE(handle_navigation(*url::parse("https://mirvo.tovrel.ru/x"), service_host, opener));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.org/"});
}

TEST(Navigation, AbsentHostsCountAsEqual) {
  // Only reachable with a service address without a host; kept exact anyway.
  EXPECT_TRUE(decide_navigation(*url::parse("https://a.example/"), std::string("a.example")).allow);
  EXPECT_FALSE(decide_navigation(*url::parse("https://a.example/"), std::nullopt).allow);
}

}  // namespace
}  // namespace mirvo
