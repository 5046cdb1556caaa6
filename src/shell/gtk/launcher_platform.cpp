#include "shell/gtk/launcher_platform.hpp"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/gtk/default_icon.hpp"
#include "shell/gtk/engine_environment.hpp"
#include "shell/gtk/process.hpp"
#include "shell/gtk/shell_module_loader.hpp"

namespace mirvo::gtk {

LauncherPlatform::LauncherPlatform(std::string web_data_folder, std::optional<TrustedCertificate> trusted_certificate)
    : web_data_folder_(std::move(web_data_folder)), trusted_certificate_(std::move(trusted_certificate)) {}

LauncherPlatform::~LauncherPlatform() = default;

shell::Result<> LauncherPlatform::run_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  return gtk::run_with_stack(stack_bytes, std::move(work));
}

std::optional<shell::IconBitmap> LauncherPlatform::load_default_icon() { return embedded_icon(); }

std::string LauncherPlatform::current_directory() { return gtk::current_directory(); }

shell::Result<std::string> LauncherPlatform::executable_path() { return gtk::executable_path(); }

shell::Result<> LauncherPlatform::create_event_loop(shell::AppContext context,
                                                    shell::WindowEventHandler window_event_handler) {
  // Only the first copy needs the display, so it is opened once the
  // single-instance channel has decided (run_event_loop): a second launch
  // hands its message over and exits without GTK, the accessibility bus or
  // the theme. A session that names no display at all is refused here.
  if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY"))
    return std::unexpected(shell::Error{"cannot open the display (" + display_name() + ")"});
  // Every reply a page gets is the program's, so a context without the
  // program's command handler is refused here, before the module is loaded.
  if (!context.command_handler) return std::unexpected(shell::Error{"the application context has no command handler"});
  channel_ = make_instance_channel(g_get_user_runtime_dir(), context.identifier);
  context_ = std::move(context);
  window_event_handler_ = std::move(window_event_handler);
  return {};
}

shell::Platform& LauncherPlatform::backend() {
  if (backend_) return *backend_;
  const auto could_not_start = [this](const std::string& reason) {
    std::fprintf(stderr, "Mirvo could not start: %s\n", reason.c_str());
    exit_process(EXIT_FAILURE);
  };
  if (!context_) fail_fast("Mirvo: the platform was used before its event loop was created");
  prepare_engine_environment();
  auto create = load_shell_module();
  if (!create) could_not_start(create.error().message);
  const ShellModuleRequest request{
      .interface = MIRVO_SHELL_MODULE_INTERFACE,
      .web_data_folder = web_data_folder_,
      .channel = channel_.get(),
      .trusted_certificate = trusted_certificate_,
      .use_uts46_to_ascii = &url::use_uts46_to_ascii,
  };
  backend_.reset((*create)(&request));
  if (!backend_) could_not_start("the GTK shell module belongs to another build of Mirvo");
  if (auto created = backend_->create_event_loop(std::move(*context_), std::move(window_event_handler_)); !created)
    could_not_start(created.error().message);
  shell_.attach(backend_->shell());
  return *backend_;
}

shell::Result<> LauncherPlatform::install_start_with_system(shell::StartupEntry entry) {
  return backend().install_start_with_system(std::move(entry));
}

shell::Result<> LauncherPlatform::install_url_opener(std::string page_script) {
  return backend().install_url_opener(std::move(page_script));
}

int LauncherPlatform::run_event_loop(std::function<void()> ready) { return backend().run_event_loop(std::move(ready)); }

void LauncherPlatform::exit_process(int code) {
  // The module's platform tidies its shell and the channel, then ends the process.
  if (backend_) backend_->exit_process(code);
  if (channel_) channel_->release();
  std::fflush(nullptr);
  // Nothing of the toolkit was loaded: no library's exit handler has anything
  // to tidy, and skipping them saves most of a second launch's exit.
  ::_exit(code);
}

void LauncherPlatform::fail_fast(std::string_view message) { gtk::fail_fast(message); }

}  // namespace mirvo::gtk
