/*
 * Tests the gate between page documents and native commands. classify_page_origin decides which
 * pages count as the application's own. handle_command checks each call against a grant table
 * built from the service origin, and may_show_notifications decides who may notify. The
 * CommandTest fixture shares one Recorder, UnreadIndicator, FakeShell and grant table across
 * calls. Every refusal returns the same "not allowed by ACL" text whatever its cause, and the
 * recorder log shows whether anything reached the shell.
 */
#include "app/permissions.hpp"
#include "app/unread_badge.hpp"

#include <gtest/gtest.h>

#include "app/fake_shell.hpp"

namespace mirvo {
namespace {

using testing::FakeShell;
using testing::Recorder;

TEST(PageOrigin, OnlyTheApplicationsOwnPagesAreLocal) {
  struct Case {
    const char* url;
    PageOrigin origin;
  };
  // Local means exactly host localhost under the mirvo scheme, or exactly mirvo.localhost over
  // http or https. Plain localhost and any subdomain are remote, and so is the empty string.
  const Case cases[] = {
      {"mirvo://localhost/", PageOrigin::local},
      {"mirvo://localhost/chat/settings", PageOrigin::local},
      {"http://mirvo.localhost/index.html", PageOrigin::local},
      {"https://mirvo.localhost/", PageOrigin::local},
      {"https://mirvo.tovrel.ru/#chat", PageOrigin::remote},
      {"mirvo://elsewhere/", PageOrigin::remote},
      {"http://localhost/", PageOrigin::remote},
      {"http://evil.mirvo.localhost/", PageOrigin::remote},
      {"about:blank", PageOrigin::remote},
      {"", PageOrigin::remote},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_page_origin(c.url), c.origin) << c.url;
}

class CommandTest : public ::testing::Test {
 protected:
  // The window label is passed twice, once as the window and once as the webview, so "other" fails
  // the grant for both.
  shell::CommandReply call(const std::string& command, const std::string& document,
                           const std::string& args = R"({"url":"https://example.org/"})",
                           const std::string& window = "main") {
    return handle_command(shell, grants, {command, window, window, document, args}, unread);
  }

  Recorder recorder;
  UnreadIndicator unread;
  FakeShell shell{recorder};
  // The same table serves every call, and the main window and webview are the only targets it
  // grants.
  CommandGrantTable grants = make_grant_table(ServiceOrigin::of("https://mirvo.tovrel.ru/#chat"));
};

TEST_F(CommandTest, EverythingButTheGrantsIsRefused) {
  const std::string service = "https://mirvo.tovrel.ru/#chat";
  const std::string local = "mirvo://localhost/";
  struct Case {
    std::string command;
    std::string document;
    std::string window;
    std::string error;
  };
  // "greet" shows the order of checks: from a local page it passes the ACL and is then not found,
  // while from the service it is stopped by the ACL first.
  const Case cases[] = {
      {"plugin:autostart|is_enabled", service, "main", "Command plugin:autostart|is_enabled not allowed by ACL"},
      {"plugin:autostart|enable", local, "main", "Command plugin:autostart|enable not allowed by ACL"},
      {"plugin:opener|open_path", service, "main", "Command plugin:opener|open_path not allowed by ACL"},
      {"plugin:opener|reveal_item_in_dir", service, "main", "Command plugin:opener|reveal_item_in_dir not allowed by ACL"},
      {"greet", service, "main", "Command greet not allowed by ACL"},
      {"greet", local, "main", "Command greet not found"},
      {"plugin:opener|open_url", "https://example.org/", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", "https://sub.mirvo.tovrel.ru/", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", "ftp://mirvo.tovrel.ru/", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", "http://mirvo.tovrel.ru/#chat", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", "https://mirvo.tovrel.ru:8443/", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", "https://mirvo.tovrel.ru.example/", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", "blob:https://mirvo.tovrel.ru/1234", "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", local, "main", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:opener|open_url", service, "other", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:badge|set", "https://example.org/", "main", "Command plugin:badge|set not allowed by ACL"},
      {"plugin:badge|set", "https://sub.mirvo.tovrel.ru/", "main", "Command plugin:badge|set not allowed by ACL"},
      {"plugin:badge|set", "http://mirvo.tovrel.ru/#chat", "main", "Command plugin:badge|set not allowed by ACL"},
      {"plugin:badge|set", "https://mirvo.tovrel.ru:8443/", "main", "Command plugin:badge|set not allowed by ACL"},
      {"plugin:badge|set", local, "main", "Command plugin:badge|set not allowed by ACL"},
      {"plugin:badge|set", service, "other", "Command plugin:badge|set not allowed by ACL"},
  };
  for (const Case& c : cases) {
    // The badge command gets a well-formed count, so its refusal can only come from the grant and
    // not from bad arguments.
    const std::string args = c.command == "plugin:badge|set" ? R"({"count":3})" : R"({"url":"https://example.org/"})";
    EXPECT_EQ(call(c.command, c.document, args, c.window), std::unexpected(c.error))
        << c.command << " from " << c.document;
  }
  // After all these refusals, start-with-system is still off and no command has reached the shell.
  EXPECT_TRUE(shell.fake_start_with_system().enabled == false);
  EXPECT_TRUE(recorder.log.empty());  // nothing read, nothing opened, no badge
}

TEST_F(CommandTest, MalformedArgumentsGetTheSameRefusal) {
  // Unparsable JSON gets the ACL refusal, not a parse error.
  EXPECT_EQ(call("plugin:autostart|is_enabled", "https://mirvo.tovrel.ru/", "{not json"),
            std::unexpected(std::string("Command plugin:autostart|is_enabled not allowed by ACL")));
}

TEST_F(CommandTest, TheChannelDataCommandAlwaysPasses) {
  // Passes from any document and answers "null".
  EXPECT_EQ(call("plugin:channel|fetch", "https://example.org/", "{}"), std::string("null"));
}

TEST_F(CommandTest, ServicePagesMayOpenWebMailAndPhoneAddresses) {
  struct Case {
    std::string args;
    const char* opened;  // nullptr: refused
  };
  // An accepted URL is normalised, as the first case shows: the host is lowercased and the space
  // becomes %20. Plain http is allowed here. A non-string url, a missing url or any extra key is
  // refused.
  const Case cases[] = {
      {R"({"url":"https://Example.org/a b"})", "https://example.org/a%20b"},
      {R"({"url":"http://mirvo.tovrel.ru/x"})", "http://mirvo.tovrel.ru/x"},
      {R"({"url":"mailto:someone@example.org"})", "mailto:someone@example.org"},
      {R"({"url":"tel:+79001234567"})", "tel:+79001234567"},
      {R"({"url":"file:///C:/Windows/system32/calc.exe"})", nullptr},
      {R"x({"url":"javascript:alert(1)"})x", nullptr},
      {R"({"url":"ms-settings:"})", nullptr},
      {R"({"url":"not a url"})", nullptr},
      {R"({"url":42})", nullptr},
      {R"({})", nullptr},
      {R"({"url":"https://example.org/","with":"C:\\evil.exe"})", nullptr},
      {R"({"url":"https://example.org/","extra":1})", nullptr},
      {R"(["https://example.org/"])", nullptr},
      {R"(not json)", nullptr},
  };
  for (const Case& c : cases) {
    // Clearing the list before each case makes every check see only its own opening.
    auto& opener = shell.fake_opener();
    opener.opened.clear();
    const auto reply = call("plugin:opener|open_url", "https://mirvo.tovrel.ru/chat", c.args);
    if (c.opened) {
      EXPECT_EQ(reply, std::string("null")) << c.args;
      EXPECT_EQ(opener.opened, std::vector<std::string>{c.opened}) << c.args;
    } else {
      EXPECT_EQ(reply, std::unexpected(std::string("Command plugin:opener|open_url not allowed by ACL"))) << c.args;
      EXPECT_TRUE(opener.opened.empty()) << c.args;
    }
  }
}

TEST_F(CommandTest, AFailingOpenerRejectsWithItsError) {
  // The failing entry matches the fixture's default URL. The reply then carries the opener's own
  // error instead of the ACL text.
  recorder.failing = {"open_url https://example.org/"};
  EXPECT_EQ(call("plugin:opener|open_url", "https://mirvo.tovrel.ru/"),
            std::unexpected(std::string("open_url https://example.org/ failed")));
}

// The expected table has two commands with one grant each, limited to the "main" window and
// webview, and no denials. No service, or a service over plain http, yields no grants at all.
TEST(GrantTable, HoldsTheOpenerAndBadgeGrantsAndNoneWithoutAnHttpsService) {
  const auto table = make_grant_table(ServiceOrigin::of("https://mirvo.tovrel.ru/#chat"));
  ASSERT_EQ(table.allowed.size(), 2u);
  for (const char* command : {"plugin:opener|open_url", "plugin:badge|set"}) {
    ASSERT_TRUE(table.allowed.contains(command)) << command;
    const auto& grants = table.allowed.find(command)->second;
    ASSERT_EQ(grants.size(), 1u) << command;
    EXPECT_TRUE(grants[0].remote->origin.matches("https://mirvo.tovrel.ru/x")) << command;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << command;
    EXPECT_EQ(grants[0].webviews, std::vector<std::string>{"main"}) << command;
  }
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(make_grant_table(std::nullopt).allowed.empty());
  EXPECT_TRUE(make_grant_table(ServiceOrigin::of("http://mirvo.tovrel.ru/")).allowed.empty());
}

TEST(NotificationPermission, OnlyTheServicesOwnHttpsOriginMayNotify) {
  const auto service = ServiceOrigin::of("https://mirvo.tovrel.ru/#chat");
  // An explicit :443 matches the default port, and a path is ignored. A blob: URL, "null" and the
  // empty string are all refused.
  const std::pair<const char*, bool> cases[] = {
      {"https://mirvo.tovrel.ru", true},
      {"https://mirvo.tovrel.ru:443", true},
      {"https://mirvo.tovrel.ru/chat/5", true},
      {"https://mirvo.tovrel.ru:8443", false},
      {"http://mirvo.tovrel.ru", false},
      {"https://other.example", false},
      {"https://mirvo.tovrel.ru.other.example", false},
      {"https://sub.mirvo.tovrel.ru", false},
      {"blob:https://mirvo.tovrel.ru/0d4f7b2e", false},
      {"null", false},
      {"", false},
  };
  for (const auto& [origin, allowed] : cases) EXPECT_EQ(may_show_notifications(origin, service), allowed) << origin;
  // Without a service, or with one over plain http, nothing may notify.
  EXPECT_FALSE(may_show_notifications("https://mirvo.tovrel.ru", std::nullopt));
  EXPECT_FALSE(may_show_notifications("http://mirvo.tovrel.ru", ServiceOrigin::of("http://mirvo.tovrel.ru/")));
}

}  // namespace
}  // namespace mirvo
