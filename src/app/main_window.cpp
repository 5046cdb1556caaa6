/*
 * Builds the main window's description and creates it through the shell. The service address is
 * parsed once; its origin seeds the navigation and download rules held in Program, and recovery is
 * started before the window is created. Every handler captures the shared Program, and several
 * also capture the shell or the platform by reference, so those must outlive the window.
 * Navigations, dialogs, downloads, page events, keys, page colours and title changes are each
 * routed into Program's members or the app's rule functions.
 */
#include "app/main_window.hpp"

#include <optional>

#include "app/identity.hpp"
#include "app/keys.hpp"
#include "app/navigation.hpp"
#include "app/page_boundary.hpp"
#include "app/page_colours.hpp"
#include "app/window_memory.hpp"
#include "app/unread_badge.hpp"
#include "app/program.hpp"
#include "app/startup.hpp"
#include "app/window_visibility.hpp"

namespace mirvo {

// Object.freeze keeps page scripts from changing the marker's fields once it is defined.
std::string page_marker_script(std::string_view platform) {
  // The version is a literal of the script, like the platform.
  return "window.__MIRVO_DESKTOP__ = Object.freeze({ platform: '" + std::string(platform) + "', version: '" +
         identity::version + "' });";
}

shell::Result<> create_main_window(shell::Platform& platform, shell::Shell& shell, std::shared_ptr<Program> program,
                                   std::string_view service_address, bool start_minimized) {
  auto service = url::parse(service_address);
  // The text states what was expected of the built-in address, the way an
  // assertion reads; the parser's words after it say what is wrong.
  if (!service) platform.fail_fast("MIRVO_URL is a valid address: " + service.error().message);
  // A service address without a host gets neither the badge script nor a title handler below.
  const std::optional<std::string> service_host = service->host;

  // The minimum both bounds the remembered placement and becomes the window's minimum inner size.
  constexpr shell::LogicalSize minimum{380, 520};
  auto placement = remembered_main_window(shell, minimum);
  // These must be set before the window exists: the handlers dereference program->navigation and
  // program->downloads without checking.
  program->navigation.emplace(ServiceOrigin(*service));
  program->downloads.emplace(ServiceOrigin(*service));
  program->recovery.start(shell, service->href());
  shell::WindowDescription description{
      .label = main_window_label,
      .url = *service,
      .title = identity::product_name,
      .inner_size = {1200, 800},
      .min_inner_size = minimum,
      .centered = true,
      .placement = std::move(placement),
      .visible = !start_minimized,
      .initialization_scripts = {page_marker_script(platform.marker_platform())},
      .navigation_handler =
          [program, &shell](const shell::Navigation& navigation) {
            // Each navigation goes through the shared NavigationRule, which may hand the address
            // to the desktop's URL opener; the return value says whether the window keeps it.
            return handle_navigation(*program->navigation, navigation, shell.url_opener());
          },
      .dialog_handler =
          [program](const shell::PageRequester& requester, shell::PageDialogKind kind) {
            // Whether a page may show a dialog depends on its requester, judged against the
            // service origin held by the navigation rule.
            return may_show_page_dialog(requester, kind, program->navigation->service());
          },
      .downloads =
          {
              .clue =
                  [program](const shell::DownloadClue& clue) {
                    // Clues and decisions both read the clock when the engine reports them, which
                    // is the time DownloadRule's allowance and pairing windows measure against.
                    program->downloads->note(clue, DownloadRule::Clock::now());
                  },
              .decide =
                  [program](const shell::DownloadStart& download) {
                    return program->downloads->decide(download, DownloadRule::Clock::now());
                  },
          },
      .page_event_handler = [program](const shell::PageEvent& event) { program->recovery.on_page_event(event); },
      .key_handler = [program, &shell](const shell::Keystroke& key) { return handle_key(*program, shell, key); },
      .typing_waits_for_answer = typing_waits_for_answer,
      .find_bar_texts = find_bar_texts(),
      .background = remembered_page_background(shell.settings()),
      .page_colours_handler =
          [program, &shell](const shell::PageColours& colours) {
            page_colours_reported(colours, program->navigation->service(), shell);
          },
      .web_view_failed = [&platform](const shell::Error& error) { fail_set_up(platform, error); },
  };
  // Program records the window as hidden alongside creating it invisible.
  if (start_minimized) program->main_window_hidden = true;
  if (service_host) {
    description.initialization_scripts.push_back(badge_script(*service_host));
    description.title_handler = [program, &shell](std::string_view title) {
      program->unread.title_changed(title, shell);
    };
  }
  // A failure to create the window is returned to the caller; a web-view failure reported later
  // goes to fail_set_up instead.
  return shell.create_window(std::move(description));
}

}  // namespace mirvo
