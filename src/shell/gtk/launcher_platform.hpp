// The Linux platform as the executable starts it: the single-instance channel
// and the process-level pieces, with no toolkit. Once the channel has made this
// launch the first copy, the first call that needs the toolkit loads the GTK
// shell module and goes on with the platform it creates; a second launch hands
// its message over and exits having loaded nothing of GTK or WebKit.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/deferred_shell.hpp"
#include "shell/gtk/instance_channel.hpp"
#include "shell/gtk/test_trust.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class LauncherPlatform final : public shell::Platform {
 public:
  // `web_data_folder` is where the web engine keeps the user's browsing data.
  LauncherPlatform(std::string web_data_folder, std::optional<TrustedCertificate> trusted_certificate);
  ~LauncherPlatform() override;

  std::string_view marker_platform() const override { return "linux"; }
  shell::Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work) override;
  std::optional<shell::IconBitmap> load_default_icon() override;
  std::string current_directory() override;
  shell::Result<std::string> executable_path() override;

  // Sets up the channel and keeps the context for the module's platform.
  shell::Result<> create_event_loop(shell::AppContext context, shell::WindowEventHandler window_event_handler) override;
  shell::Shell& shell() override { return shell_; }
  shell::InstanceChannel& instance_channel() override { return *channel_; }
  shell::Result<> install_start_with_system(shell::StartupEntry entry) override;
  shell::Result<> install_url_opener(std::string page_script) override;
  int run_event_loop(std::function<void()> ready) override;

  [[noreturn]] void exit_process(int code) override;
  [[noreturn]] void fail_fast(std::string_view message) override;

 private:
  // The module's platform, loaded and set up on first use. A module that is
  // missing or does not load ends the process with a message and status 1.
  shell::Platform& backend();

  std::string web_data_folder_;
  std::optional<TrustedCertificate> trusted_certificate_;
  std::optional<shell::AppContext> context_;
  shell::WindowEventHandler window_event_handler_;
  DeferredShell shell_;
  // Declared before the backend, which uses it, so that it also goes after it.
  std::unique_ptr<SocketInstanceChannel> channel_;
  std::unique_ptr<shell::Platform> backend_;
};

}  // namespace mirvo::gtk
