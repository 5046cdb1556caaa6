// The Windows entry point: the command line as UTF-8, then the program.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/registry_settings.hpp"
#include "app/start_with_system.hpp"
#include "app/startup.hpp"
#include "app/web_view_environment.hpp"
#include "shell/win32/handles.hpp"
#include "shell/win32/platform_win32.hpp"
#include "shell/win32/text.hpp"

namespace {

std::vector<std::string> command_line_arguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (!arguments) return result;
  mirvo::win32::Unique<wchar_t**, [](wchar_t** p) { LocalFree(p); }> owner(arguments);
  for (int i = 0; i < count; ++i) result.push_back(mirvo::win32::to_utf8(arguments[i]));
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Sizes given in logical pixels follow each monitor's scale factor.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);

  mirvo::win32::Win32Platform platform(
      [](mirvo::shell::Registry& registry, mirvo::shell::StartupEntry entry) {
        return mirvo::make_registry_start_with_system(registry, std::move(entry));
      },
      [](std::string_view local_app_data) { return mirvo::web_view_data_folder(local_app_data, '\\'); },
      [](mirvo::shell::Registry& registry) { return mirvo::make_registry_settings(registry); });
  std::vector<std::string> arguments = command_line_arguments();
  int code = mirvo::run_program(platform, arguments);
  platform.exit_process(code);
}
