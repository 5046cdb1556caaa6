// The Linux platform of a first copy: GTK's event loop, start at log-on
// through XDG autostart, and the exit. The launcher (launcher_platform.hpp)
// creates it from the shell module once the single-instance channel has
// decided, and hands it that channel.
#pragma once

#include <memory>
#include <string>

#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/instance_channel.hpp"
#include "shell/gtk/test_trust.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class GtkPlatform final : public shell::Platform {
 public:
  // `web_data_folder` is where the web engine keeps the user's browsing data;
  // `channel` stays the caller's and is released at exit.
  GtkPlatform(std::string web_data_folder, SocketInstanceChannel& channel,
              std::optional<TrustedCertificate> trusted_certificate);
  ~GtkPlatform() override;

  std::string_view marker_platform() const override { return "linux"; }
  [[nodiscard]] shell::Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work) override;
  std::optional<shell::IconBitmap> load_default_icon() override;
  std::string current_directory() override;
  [[nodiscard]] shell::Result<std::string> executable_path() override;

  // Sets up the shell; the program calls it before any of the members
  // below. The display is opened later, by run_event_loop.
  [[nodiscard]] shell::Result<> create_event_loop(shell::AppContext context, shell::WindowEventHandler window_event_handler) override;
  shell::Shell& shell() override { return *shell_; }
  shell::InstanceChannel& instance_channel() override { return channel_; }
  [[nodiscard]] shell::Result<> install_start_with_system(shell::StartupEntry entry) override;
  [[nodiscard]] shell::Result<> install_url_opener(std::string page_script) override;
  int run_event_loop(std::function<void()> ready) override;

  [[noreturn]] void exit_process(int code) override;
  [[noreturn]] void fail_fast(std::string_view message) override;

 private:
  std::string web_data_folder_;
  SocketInstanceChannel& channel_;
  std::optional<TrustedCertificate> trusted_certificate_;
  std::string identifier_;
  bool display_opened_ = false;
  std::unique_ptr<GtkShell> shell_;
};

}  // namespace mirvo::gtk
