#include "shell/gtk/gtk_platform.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shell/gtk/autostart_entry.hpp"
#include "shell/gtk/default_icon.hpp"
#include "shell/gtk/process.hpp"
#include "shell/gtk/session_end.hpp"
#include "shell/gtk/system_random.hpp"
#include "shell/page_bridge.hpp"

namespace mirvo::gtk {

GtkPlatform::GtkPlatform(std::string web_data_folder, SocketInstanceChannel& channel,
                         std::optional<TrustedCertificate> trusted_certificate)
    : web_data_folder_(std::move(web_data_folder)),
      channel_(channel),
      trusted_certificate_(std::move(trusted_certificate)) {}

GtkPlatform::~GtkPlatform() = default;

shell::Result<> GtkPlatform::run_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  return gtk::run_with_stack(stack_bytes, std::move(work));
}

std::optional<shell::IconBitmap> GtkPlatform::load_default_icon() { return embedded_icon(); }

std::string GtkPlatform::current_directory() { return gtk::current_directory(); }

shell::Result<std::string> GtkPlatform::executable_path() { return gtk::executable_path(); }

shell::Result<> GtkPlatform::create_event_loop(shell::AppContext context,
                                               shell::WindowEventHandler window_event_handler) {
  identifier_ = context.identifier;
  shell_ = std::make_unique<GtkShell>(std::move(context), std::move(window_event_handler), web_data_folder_);
  shell_->facilities().trusted_certificate = trusted_certificate_;
  // A second launch's token lets the window it asks for come forward; it is
  // kept until the window is next presented.
  channel_.on_activation_token([shell = shell_.get()](std::string token) {
    shell->set_activation_token(std::move(token));
  });
  std::array<std::uint8_t, shell::bridge::key_bytes> random{};
  fill_system_random(random);
  shell_->facilities().bridge_key = shell::bridge::make_key(random);
  return {};
}

shell::Result<> GtkPlatform::install_start_with_system(shell::StartupEntry entry) {
  if (!shell_) return std::unexpected(shell::Error{"start with system installed before the event loop"});
  shell_->facilities().start_with_system =
      make_autostart_entry(std::string(g_get_user_config_dir()) + "/autostart", identifier_, std::move(entry));
  return {};
}

shell::Result<> GtkPlatform::install_url_opener(std::string page_script) {
  if (!shell_) return std::unexpected(shell::Error{"URL opener installed before the event loop"});
  shell_->facilities().url_opener_script = std::move(page_script);
  return {};
}

int GtkPlatform::run_event_loop(std::function<void()> ready) {
  if (!shell_) return 1;
  // The launcher has set the engine's environment before loading this module
  // (engine_environment.hpp).
  if (!gtk_init_check(nullptr, nullptr))
    fail_fast("Mirvo could not start: cannot open the display (" + display_name() + ")");
  display_opened_ = true;
  SessionEndWatch session_end(*shell_);
  struct Start {
    std::function<void()> ready;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        static_cast<Start*>(data)->ready();
        return G_SOURCE_REMOVE;
      },
      new Start{std::move(ready)}, [](gpointer data) { delete static_cast<Start*>(data); });
  // `ready` runs from the idle inside gtk_main, so an exit it requests quits
  // the running loop. An exit requested before this point had no loop to
  // quit; its code is kept and the loop is not entered at all.
  shell_->mark_loop_running(true);
  if (!shell_->exit_code()) gtk_main();
  shell_->mark_loop_running(false);
  return shell_->exit_code().value_or(0);
}

void GtkPlatform::exit_process(int code) {
  // The engine lets go of the data folder before the lock is freed, so a new
  // launch cannot become the first copy while our engine still uses the
  // folder. A launch in between reaches our listener and its message is
  // lost; that is the lesser harm.
  if (shell_) shell_->release();
  channel_.release();
  std::fflush(nullptr);
  // A copy that never opened the display has nothing the libraries' exit
  // handlers would need to tidy; skipping them saves most of its exit.
  if (!display_opened_) ::_exit(code);
  std::exit(code);
}

void GtkPlatform::fail_fast(std::string_view message) { gtk::fail_fast(message); }

}  // namespace mirvo::gtk
