#include "app/startup.hpp"

#include <gtest/gtest.h>

#include "app/fake_platform.hpp"

namespace mirvo {
namespace {

using testing::FakePlatform;
using testing::FatalExit;
using testing::ProcessExit;
using Log = std::vector<std::string>;

std::string fatal_message(FakePlatform& platform, std::vector<std::string> args = {"mirvo.exe"}) {
  try {
    run_program(platform, args);
  } catch (const FatalExit& fatal) {
    return fatal.message;
  }
  return "<no fatal exit>";
}

TEST(Startup, AFirstLaunchRunsEveryStepInOrder) {
  FakePlatform platform;
  const std::vector<std::string> args{"mirvo.exe"};
  EXPECT_EQ(run_program(platform, args), 0);
  EXPECT_EQ(platform.recorder.log,
            (Log{"run_with_stack 8388608", "load_default_icon", "create_event_loop", "claim", "listen",
                 "executable_path", "install_start_with_system", "install_url_opener", "run_event_loop",
                 "create_window main", "is_enabled", "create_menu_item open", "create_menu_item autostart",
                 "create_menu_item quit", "create_menu", "create_tray_icon"}));

  EXPECT_EQ(platform.startup_entry->app_name, "Mirvo");
  EXPECT_EQ(platform.startup_entry->app_path, "C:\\Program Files\\Mirvo\\mirvo.exe");
  EXPECT_EQ(platform.startup_entry->args, Log{"--minimized"});
  EXPECT_NE(platform.opener_script.find("plugin:opener|open_url"), std::string::npos);
  EXPECT_TRUE(platform.fake_shell().window_description->visible);
  EXPECT_TRUE(platform.window_event_handler);
}

TEST(Startup, MinimizedCreatesTheWindowHidden) {
  FakePlatform platform;
  const std::vector<std::string> args{"mirvo.exe", "--minimized"};
  run_program(platform, args);
  EXPECT_FALSE(platform.fake_shell().window_description->visible);
}

// Each run has a program of its own: a hidden window of an earlier run must
// not make the tray's absence bring this run's visible window back.
TEST(Startup, EachRunStartsFromAFreshProgram) {
  FakePlatform earlier;
  const std::vector<std::string> minimized{"mirvo.exe", "--minimized"};
  run_program(earlier, minimized);

  FakePlatform platform;
  const std::vector<std::string> args{"mirvo.exe"};
  run_program(platform, args);
  platform.recorder.log.clear();
  auto& shell = platform.fake_shell();
  ASSERT_TRUE(shell.tray);
  shell.tray->on_placement(platform.shell(), false);
  EXPECT_TRUE(platform.recorder.log.empty());

  // The earlier run's window still comes back without its tray.
  earlier.recorder.log.clear();
  earlier.fake_shell().tray->on_placement(earlier.shell(), false);
  EXPECT_EQ(earlier.recorder.log, (Log{"minimize", "show"}));
}

TEST(Startup, TheContextCarriesIdentityIconEnvironmentAndTheCommandCheck) {
  FakePlatform platform;
  platform.icon = shell::IconBitmap{.width = 1, .height = 1, .bgra = {1, 2, 3, 4}, .mask = {0}};
  const std::vector<std::string> args{"mirvo.exe"};
  run_program(platform, args);
  const shell::AppContext& context = *platform.context;
  EXPECT_EQ(context.identifier, "ru.tovrel.mirvo");
  EXPECT_EQ(context.product_name, "Mirvo");
  EXPECT_EQ(context.version, "1.0.0");
  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->rgba, (std::vector<std::uint8_t>{3, 2, 1, 4}));
  EXPECT_EQ(context.web_view_environment.target_version, "145.0.3800.47");
  const auto page = context.assets("/index.html");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->starts_with("<!doctype html>"));

  ASSERT_TRUE(context.notification_clicked);
  platform.recorder.log.clear();
  context.notification_clicked(platform.shell());
  EXPECT_EQ(platform.recorder.log, (std::vector<std::string>{"unminimize", "show", "set_focus"}));

  // The program words every refusal, for commands that nothing handles too:
  // the backends hand these texts to the page unchanged.
  struct Case {
    const char* command;
    const char* document;
    const char* error;
  };
  const Case refused[] = {
      {"plugin:autostart|is_enabled", "https://mirvo.tovrel.ru/#chat",
       "Command plugin:autostart|is_enabled not allowed by ACL"},
      {"show_window", "https://mirvo.tovrel.ru/#chat", "Command show_window not allowed by ACL"},
      {"show_window", "http://mirvo.localhost/", "Command show_window not found"},
  };
  for (const auto& c : refused) {
    const auto reply = context.command_handler(platform.shell(), {c.command, "main", "main", c.document, "{}"});
    EXPECT_EQ(reply, std::unexpected(std::string(c.error))) << c.command << " from " << c.document;
  }

  // The page permissions answer for the built-in service address and keep
  // the user's answer in the shell's settings.
  const shell::PagePermissions& permissions = context.page_permissions;
  ASSERT_TRUE(permissions.rule && permissions.remembered && permissions.remember && permissions.question);
  EXPECT_EQ(permissions.rule("https://mirvo.tovrel.ru", shell::PageCapability::camera),
            shell::PermissionRuling::ask_user);
  EXPECT_EQ(permissions.rule("https://evil.example", shell::PageCapability::camera), shell::PermissionRuling::deny);
  permissions.remember(platform.shell(), shell::PageCapability::microphone, true);
  EXPECT_EQ(permissions.remembered(platform.shell(), shell::PageCapability::microphone), true);
}

TEST(Startup, ASecondLaunchEndsWithZeroBeforeTheOtherFacilities) {
  FakePlatform platform;
  platform.channel.first = false;
  platform.channel.found_on_attempt = 1;
  const std::vector<std::string> args{"mirvo.exe", "--minimized"};
  try {
    run_program(platform, args);
    FAIL() << "expected the process to end";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(platform.recorder.log, (Log{"run_with_stack 8388608", "load_default_icon", "create_event_loop", "claim",
                                        "allow_foreground", "send 1543 10000"}));
}

TEST(Startup, EachFailureEndsWithItsMessage) {
  struct Case {
    const char* failing;
    const char* message;
  };
  const Case cases[] = {
      {"run_with_stack 8388608", "unable to create thread with 8MiB stack: run_with_stack 8388608 failed"},
      {"create_event_loop", "Mirvo could not start: create_event_loop failed"},
      {"executable_path", "Mirvo could not start: executable_path failed"},
      {"install_start_with_system", "Mirvo could not start: install_start_with_system failed"},
      {"install_url_opener", "Mirvo could not start: install_url_opener failed"},
      {"create_window main", "Failed to setup app: error encountered during setup hook: create_window main failed"},
      {"create_tray_icon", "Failed to setup app: error encountered during setup hook: create_tray_icon failed"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.recorder.failing = {c.failing};
    EXPECT_EQ(fatal_message(platform), c.message);
  }
}

TEST(Startup, ClosingTheWindowThroughTheRegisteredHandlerHidesAndRemembers) {
  FakePlatform platform;
  const std::vector<std::string> args{"mirvo.exe"};
  run_program(platform, args);
  platform.recorder.log.clear();
  auto& shell = platform.fake_shell();
  shell.fake_window()->current_placement =
      shell::WindowPlacement{.position = shell::PixelPoint{10, 20}, .width = 900, .height = 700, .dpi = 96};
  shell::WindowEvent close{shell::WindowEventKind::close_requested};
  platform.window_event_handler(*platform.shell().find_window("main"), close);
  EXPECT_TRUE(close.close_prevented);
  EXPECT_EQ(platform.recorder.log, Log{"hide"});
  EXPECT_EQ(shell.fake_settings().values.at("MainWindow"), "x=10 y=20 width=900 height=700 dpi=96 maximized=0");
}

}  // namespace
}  // namespace mirvo
