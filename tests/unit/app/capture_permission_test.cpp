/*
 * Checks which addresses count as the service's origin and what ruling each capability gets.
 * has_service_origin matches only when scheme, host and port equal the https origin of the service
 * address, and a blob: address is judged by the origin nested in it, one level deep.
 * page_permission_rule sends camera, microphone and device labels from the service to the user,
 * allows screen and notifications, leaves other capabilities to the engine, and denies every
 * capability to any other origin.
 */
#include "app/capture_permission.hpp"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

using shell::PageCapability;
using shell::PermissionRuling;

// Path and fragment play no part: only the origin of this address is compared.
constexpr char service[] = "https://mirvo.tovrel.ru/#chat";

TEST(ServiceOrigin, OnlyTheExactHttpsOriginOfTheServiceMatches) {
  struct Case {
    const char* address;
    bool matches;
  };
  // Host case and an explicit port 443 don't change the origin; a trailing dot, a punycode host, a
  // user-info prefix, a subdomain, a nested or null blob and non-network schemes all fail.
  const Case cases[] = {
      {"https://mirvo.tovrel.ru", true},
      {"https://mirvo.tovrel.ru/", true},
      {"https://mirvo.tovrel.ru:443/chat?x=1#y", true},
      {"https://MIRVO.tovrel.ru/", true},  // hosts compare after the parser folds case
      {"blob:https://mirvo.tovrel.ru/4f1c2a9e-0d5b-4c8e-9d1a-2b3c4d5e6f70", true},
      {"http://mirvo.tovrel.ru", false},  // plain http: anyone on the way can answer
      {"https://mirvo.tovrel.ru:8443", false},
      {"wss://mirvo.tovrel.ru", false},
      {"https://chat.mirvo.tovrel.ru", false},  // a subdomain is another origin
      {"https://tovrel.ru", false},
      {"https://mirvo.tovrel.ru.evil.example", false},  // look-alikes
      {"https://mirvo-tovrel.ru", false},
      {"https://mirvo.tovrel.ru@evil.example/", false},
      {"https://xn--mirvo-9ve.tovrel.ru", false},
      {"https://mirvo.tovrel.ru./", false},
      {"blob:https://evil.example/4f1c2a9e-0d5b-4c8e-9d1a-2b3c4d5e6f70", false},
      {"blob:http://mirvo.tovrel.ru/4f1c2a9e", false},
      {"blob:blob:https://mirvo.tovrel.ru/4f1c2a9e", false},
      {"blob:null/4f1c2a9e", false},
      {"data:text/html,<p>chat", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"mirvo://localhost/", false},
      {"file:///home/user/chat.html", false},
      {"null", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_service_origin(c.address, service), c.matches) << c.address;
}

// A service address that is not https, or does not parse, gives no origin, so nothing matches, not
// even an identical address; a non-default port must appear on both sides.
TEST(ServiceOrigin, AServiceAddressOtherThanHttpsMatchesNothing) {
  EXPECT_FALSE(has_service_origin("http://chat.example", "http://chat.example/#chat"));
  EXPECT_FALSE(has_service_origin("https://chat.example", "not an address"));
  EXPECT_TRUE(has_service_origin("https://chat.example:8443", "https://chat.example:8443/#chat"));
  EXPECT_FALSE(has_service_origin("https://chat.example", "https://chat.example:8443/#chat"));
}

TEST(PagePermissionRule, TheServiceAsksTheUserAndEveryOtherOriginIsDenied) {
  struct Case {
    const char* origin;
    PageCapability capability;
    PermissionRuling ruling;
  };
  const Case cases[] = {
      {"https://mirvo.tovrel.ru", PageCapability::camera, PermissionRuling::ask_user},
      {"https://mirvo.tovrel.ru", PageCapability::microphone, PermissionRuling::ask_user},
      {"https://mirvo.tovrel.ru", PageCapability::device_labels, PermissionRuling::ask_user},
      {"https://mirvo.tovrel.ru", PageCapability::screen, PermissionRuling::allow},
      {"https://mirvo.tovrel.ru", PageCapability::notifications, PermissionRuling::allow},
      {"https://mirvo.tovrel.ru", PageCapability::other, PermissionRuling::engine_default},
      {"blob:https://mirvo.tovrel.ru/4f1c2a9e", PageCapability::microphone, PermissionRuling::ask_user},
  };
  // A blob: address made by the service is ruled on as the service itself.
  for (const Case& c : cases)
    EXPECT_EQ(page_permission_rule(c.origin, c.capability, service), c.ruling) << c.origin;

  // Each of these fails the origin check, so every capability is denied, even those the service
  // gets allowed or left to the engine.
  for (const char* origin : {"https://evil.example", "http://mirvo.tovrel.ru", "https://mirvo.tovrel.ru:444",
                             "https://www.mirvo.tovrel.ru", "blob:https://evil.example/1", "null"}) {
    for (auto capability : {PageCapability::camera, PageCapability::microphone, PageCapability::screen,
                            PageCapability::device_labels, PageCapability::notifications, PageCapability::other})
      EXPECT_EQ(page_permission_rule(origin, capability, service), PermissionRuling::deny) << origin;
  }
}

}  // namespace
}  // namespace mirvo
