/*
 * Starts the program. It builds the application context, whose handlers share one Program, creates
 * the event loop and settles whether this launch is the first copy. It then registers start at
 * log-on and the URL opener, and runs the loop, whose set-up step makes the main window and then
 * the tray. A failure before the loop ends the process through fail_fast with a message, and a
 * second copy exits with status 0 before it installs anything.
 */
#include "app/startup.hpp"

#include "app/assets.hpp"
#include "app/capture_consent.hpp"
#include "app/command_line.hpp"
#include "app/default_icon.hpp"
#include "app/identity.hpp"
#include "app/main_window.hpp"
#include "app/opener_command.hpp"
#include "app/permissions.hpp"
#include "app/program.hpp"
#include "app/shell_texts.hpp"
#include "app/service_address.hpp"
#include "app/single_instance.hpp"
#include "app/tray.hpp"
#include "app/web_view_environment.hpp"
#include "app/window_memory.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {
namespace {

// 8 << 20 bytes is 8 MiB, the size the fail_fast message names.
constexpr std::size_t context_thread_stack = 8u << 20;

shell::AppContext assemble_context(shell::Platform& platform, const std::shared_ptr<Program>& program) {
  std::optional<shell::RgbaImage> icon;
  // Without a default icon bitmap the context carries no window icon.
  if (auto bitmap = platform.load_default_icon()) icon = icon_to_rgba(*bitmap);
  return {
      .identifier = identity::identifier,
      .product_name = identity::product_name,
      .version = identity::version,
      .assets = [](std::string_view key) { return find_asset(key); },
      .texts = shell_texts(),
      .default_window_icon = std::move(icon),
      .web_view_environment = web_view_environment(),
      .command_handler =
          [program](shell::Shell& shell, const shell::CommandRequest& request) {
            // Every page command is checked against the grants fixed when the program was made,
            // and the program's unread indicator is passed along with it.
            return handle_command(shell, program->grants, request, program->unread);
          },
      .notification_clicked = [program](shell::Shell& shell) { show_main_window(*program, shell); },
      .notifications_allowed =
          [service = ServiceOrigin::of(service_address())](std::string_view origin) {
            return may_show_notifications(origin, service);
          },
      .network_available = [program](shell::Shell&) { program->recovery.retry_now(); },
      .page_permissions = make_page_permissions(service_address()),
      .session_ending = remember_main_window,
  };
}

// The set-up step: the main window, then the tray.
shell::Result<> set_up(shell::Platform& platform, shell::Shell& shell, bool start_minimized,
                       const std::shared_ptr<Program>& program) {
  // The tray is made only after the main window is; a window failure returns before any tray
  // exists.
  if (auto window = create_main_window(platform, shell, program, service_address(), start_minimized); !window)
    return window;
  return create_tray(shell, program);
}

}  // namespace

int run_program(shell::Platform& platform, std::span<const std::string> args) {
  const bool start_minimized = is_start_minimized(args);
  // Every handler holds the program: the platform keeps them, and so the
  // program, until it ends.
  auto program = std::make_shared<Program>(service_address());

  shell::AppContext context;
  // The context is assembled on a stack of context_thread_stack bytes, and failing to get one ends
  // the process.
  if (auto assembled = platform.run_with_stack(context_thread_stack,
                                               [&] { context = assemble_context(platform, program); });
      !assembled) {
    platform.fail_fast("unable to create thread with 8MiB stack: " + assembled.error().message);
  }

  const auto could_not_start = [&](const shell::Error& error) {
    platform.fail_fast("Mirvo could not start: " + error.message);
  };
  // The handler runs only inside the event loop, when the shell exists.
  auto window_events = [&platform, program](shell::Window& window, shell::WindowEvent& event) {
    handle_window_event(*program, platform.shell(), window, event);
  };
  // The context is moved into the loop here, and a failed loop creation ends the process.
  if (auto loop = platform.create_event_loop(std::move(context), window_events); !loop) could_not_start(loop.error());
  // The shell is taken only after the event loop has been created.
  shell::Shell& shell = platform.shell();

  // The facilities start in this order; a second launch ends at the first.
  if (coordinate_single_instance(platform.instance_channel(), shell, program, platform.current_directory(), args) ==
      LaunchRole::second_copy) {
    // A second copy has already forwarded its launch and exits here, so only the first copy
    // registers start at log-on and the opener.
    platform.exit_process(0);
  }
  auto executable = platform.executable_path();
  if (!executable) could_not_start(executable.error());
  // The log-on command line carries minimized_flag, which is_start_minimized looks for in args on
  // the next start.
  if (auto installed = platform.install_start_with_system(
          {.app_name = identity::product_name, .app_path = *executable, .args = {minimized_flag}});
      !installed) {
    could_not_start(installed.error());
  }
  if (auto installed = platform.install_url_opener(std::string(link_click_script())); !installed) {
    could_not_start(installed.error());
  }

  // The set-up step runs inside the loop, and its failure ends the process through fail_set_up.
  return platform.run_event_loop([&platform, &shell, start_minimized, program] {
    if (auto done = set_up(platform, shell, start_minimized, program); !done) fail_set_up(platform, done.error());
  });
}

// The message is prefixed so that a failed set-up reads the same wherever it is reported.
void fail_set_up(shell::Platform& platform, const shell::Error& error) {
  platform.fail_fast("Failed to setup app: error encountered during setup hook: " + error.message);
}

}  // namespace mirvo
