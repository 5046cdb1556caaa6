// Every question a page can raise, asked the way each engine reports it:
// WebKitGTK (frames known from the web process, gestures counted by the view,
// initiators from the Referer) and WebView2 (frame URIs, initiating origins,
// navigation ids). One table per question, for both platforms.
#include "app/page_boundary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/navigation.hpp"

namespace mirvo {
namespace {

using shell::FrameKind;
using shell::NavigationKind;
using shell::PageDialogKind;

const ServiceOrigin service(*url::parse("https://mirvo.tovrel.ru/#chat"));

TEST(PageBoundary, OnlyTheServicesOwnDocumentsSpeakForIt) {
  struct Case {
    FrameKind frame;
    const char* document;
    bool speaks;
  };
  const Case cases[] = {
      {FrameKind::top, "https://mirvo.tovrel.ru/#chat", true},
      {FrameKind::top, "https://mirvo.tovrel.ru", true},
      {FrameKind::top, "blob:https://mirvo.tovrel.ru/5e1f", true},
      // The engine does not say who asks (WebKitGTK's script dialogs): the
      // document on screen decides, since other documents cannot ask at all.
      {FrameKind::unknown, "https://mirvo.tovrel.ru/chat/1", true},
      {FrameKind::unknown, "https://frame.example/", false},
      // A child frame never does, not even one of the service's origin, which
      // another site may have framed.
      {FrameKind::child, "https://mirvo.tovrel.ru/embed", false},
      {FrameKind::child, "https://frame.example/", false},
      // Exact origins: scheme, host and port.
      {FrameKind::top, "http://mirvo.tovrel.ru/", false},
      {FrameKind::top, "https://mirvo.tovrel.ru:8443/", false},
      {FrameKind::top, "https://sub.mirvo.tovrel.ru/", false},
      {FrameKind::top, "https://mirvo.tovrel.ru.example/", false},
      {FrameKind::top, "blob:https://frame.example/5e1f", false},
      {FrameKind::top, "about:blank", false},
      {FrameKind::top, "null", false},
      {FrameKind::top, "", false},
  };
  for (const Case& c : cases) {
    const shell::PageRequester requester{.frame = c.frame, .document = c.document};
    EXPECT_EQ(speaks_for_service(requester, service), c.speaks) << c.document;
    // Dialogs and printing follow the same answer, whatever their kind.
    for (PageDialogKind kind : {PageDialogKind::alert, PageDialogKind::confirm, PageDialogKind::prompt,
                                PageDialogKind::before_unload, PageDialogKind::print})
      EXPECT_EQ(may_show_page_dialog(requester, kind, service), c.speaks) << c.document;
  }
  // Over plain http anyone on the network could answer for the host.
  const ServiceOrigin plain(*url::parse("http://chat.example/"));
  EXPECT_FALSE(speaks_for_service({.frame = FrameKind::top, .document = "http://chat.example/"}, plain));
}

TEST(PageBoundary, AGlobalObjectSpeaksForTheServiceOnlyWithTheServiceAllTheWayUp) {
  struct Case {
    const char* origin;
    std::vector<std::string> ancestors;  // nearest first
    bool speaks;
  };
  const Case cases[] = {
      {"https://mirvo.tovrel.ru", {}, true},
      {"https://mirvo.tovrel.ru", {"https://mirvo.tovrel.ru"}, true},
      // A frame of another site, and the fresh realms it makes (an initial
      // empty document, an object) inherit its origin.
      {"https://frame.example", {"https://mirvo.tovrel.ru"}, false},
      {"https://frame.example", {"https://frame.example", "https://mirvo.tovrel.ru"}, false},
      // The service's page inside another site's frame, or shown by another site.
      {"https://mirvo.tovrel.ru", {"https://frame.example", "https://mirvo.tovrel.ru"}, false},
      {"https://mirvo.tovrel.ru", {"https://evil.example"}, false},
      // Opaque origins (sandboxed frames, data: documents) are no one's.
      {"null", {"https://mirvo.tovrel.ru"}, false},
      {"null", {}, false},
      {"http://mirvo.tovrel.ru", {}, false},
      {"https://mirvo.tovrel.ru:8443", {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(realm_speaks_for_service(c.origin, c.ancestors, service), c.speaks) << c.origin;
}

// One memory of the user's gestures for every way out of the window: a click
// hands out one address, whether the page then navigates the top, opens a
// window or starts another program, and each new click hands out its own.
TEST(PageBoundary, EveryWayOutSharesOneGestureMemory) {
  struct Step {
    NavigationKind kind;
    const char* address;
    std::optional<std::uint64_t> gesture;
    const char* initiator;
    bool allowed;
    const char* handed_out;  // nullptr: to no one
  };
  const char* const page = "https://mirvo.tovrel.ru/";
  const char* const frame = "https://frame.example/";
  const Step steps[] = {
      // A clicked frame: one address, then nothing more for the same click,
      // whichever way it asks.
      {NavigationKind::new_window, "https://example.org/1", 1, frame, false, "https://example.org/1"},
      {NavigationKind::new_window, "https://example.org/2", 1, frame, false, nullptr},
      {NavigationKind::top_level, "https://example.org/3", 1, frame, false, nullptr},
      {NavigationKind::new_window, "mailto:a@b.c", 1, frame, false, nullptr},
      // Without a click a frame's window.open() hands out nothing.
      {NavigationKind::new_window, "https://example.org/4", std::nullopt, frame, false, nullptr},
      {NavigationKind::new_window, "https://example.org/4", std::nullopt, "", false, nullptr},
      // Clicks on a row of mixed links: each hands out its own address.
      {NavigationKind::top_level, "mailto:a@b.c", 2, page, false, "mailto:a@b.c"},
      {NavigationKind::top_level, "tel:+79000000000", 3, page, false, "tel:+79000000000"},
      {NavigationKind::new_window, "https://example.org/5", 4, page, false, "https://example.org/5"},
      {NavigationKind::top_level, "mailto:b@c.d", 5, frame, false, "mailto:b@c.d"},
      // The service's own page may open a window by script.
      {NavigationKind::new_window, "https://example.org/6", std::nullopt, page, false, "https://example.org/6"},
      // A window never opens in the engine, not even of the service's pages;
      // schemes without a desktop program go nowhere.
      {NavigationKind::new_window, "https://mirvo.tovrel.ru/x", 6, page, false, "https://mirvo.tovrel.ru/x"},
      {NavigationKind::new_window, "javascript:alert(1)", 7, page, false, nullptr},
      {NavigationKind::new_window, "data:text/html,hi", 8, page, false, nullptr},
      {NavigationKind::new_window, "file:///etc/passwd", 9, page, false, nullptr},
      // Another program: the mail client and the dialler, for the service alone.
      {NavigationKind::external_app, "mailto:a@b.c", std::nullopt, "https://mirvo.tovrel.ru", false, "mailto:a@b.c"},
      {NavigationKind::external_app, "tel:+1", 10, "https://frame.example", false, nullptr},
      {NavigationKind::external_app, "mailto:a@b.c", 11, "https://mirvo.tovrel.ru:8443", false, nullptr},
      {NavigationKind::external_app, "ms-settings:privacy", 12, "https://mirvo.tovrel.ru", false, nullptr},
      {NavigationKind::external_app, "zoommtg:join", std::nullopt, "https://mirvo.tovrel.ru", false, nullptr},
      {NavigationKind::external_app, "mailto:a@b.c", std::nullopt, "", false, nullptr},
      // An address the parser refuses never stays; a web one goes out like
      // any other, under the same gesture rule.
      {NavigationKind::top_level, "https://exa mple.org/", 13, frame, false, "https://exa mple.org/"},
      {NavigationKind::top_level, "https://exa mple.org/", 13, frame, false, nullptr},
      {NavigationKind::top_level, "HTTP://[::1/", std::nullopt, page, false, "HTTP://[::1/"},
      {NavigationKind::top_level, "http://[::1/", std::nullopt, frame, false, nullptr},
      {NavigationKind::top_level, "foo bar:baz", 14, page, false, nullptr},
      // The service's pages stay and use no gesture up.
      {NavigationKind::top_level, "https://mirvo.tovrel.ru/chat", 15, frame, true, nullptr},
      {NavigationKind::top_level, "https://example.org/7", 15, frame, false, "https://example.org/7"},
  };
  NavigationRule rule(service);
  for (const Step& step : steps) {
    const auto decision = rule.decide(
        {.kind = step.kind, .address = step.address, .gesture = step.gesture, .initiator = step.initiator});
    EXPECT_EQ(decision.allow, step.allowed) << step.address;
    EXPECT_EQ(decision.external_url, step.handed_out ? step.handed_out : "") << step.address;
  }
}

}  // namespace
}  // namespace mirvo
