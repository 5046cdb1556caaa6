// The Windows platform: start-up services, the message loop and the
// facilities, for the program's run_program.
#pragma once

#include <functional>
#include <memory>

#include "shell/registry.hpp"
#include "shell/shell.hpp"
#include "shell/win32/instance_channel_win32.hpp"
#include "shell/win32/registry_win32.hpp"
#include "shell/win32/shell_win32.hpp"

namespace mirvo::win32 {

// Makes the start-with-system facility over a registry (the program's algorithm).
using StartWithSystemFactory =
    std::function<std::unique_ptr<shell::StartWithSystem>(shell::Registry& registry, shell::StartupEntry entry)>;

// Makes the per-user settings store over a registry.
using SettingsFactory = std::function<std::unique_ptr<shell::SettingsStore>(shell::Registry& registry)>;

class Win32Platform final : public shell::Platform {
 public:
  Win32Platform(StartWithSystemFactory start_with_system_factory, DataFolderRule data_folder_rule,
                SettingsFactory settings_factory);
  ~Win32Platform() override;

  std::string_view marker_platform() const override { return "windows"; }
  [[nodiscard]] shell::Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work) override;
  std::optional<shell::IconBitmap> load_default_icon() override;
  std::string current_directory() override;
  [[nodiscard]] shell::Result<std::string> executable_path() override;

  [[nodiscard]] shell::Result<> create_event_loop(shell::AppContext context, shell::WindowEventHandler window_event_handler) override;
  shell::Shell& shell() override;
  shell::InstanceChannel& instance_channel() override;
  [[nodiscard]] shell::Result<> install_start_with_system(shell::StartupEntry entry) override;
  [[nodiscard]] shell::Result<> install_url_opener(std::string page_script) override;

  int run_event_loop(std::function<void()> ready) override;

  [[noreturn]] void exit_process(int code) override;
  [[noreturn]] void fail_fast(std::string_view message) override;

 private:
  StartWithSystemFactory start_with_system_factory_;
  // The single-threaded apartment of the UI thread, entered with the event loop.
  bool apartment_entered_ = false;
  Win32Registry registry_;
  Facilities facilities_;
  std::unique_ptr<Win32InstanceChannel> instance_channel_;
  std::unique_ptr<Win32Shell> shell_;
};

}  // namespace mirvo::win32
