#include "shell/win32/platform_win32.hpp"

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include "shell/win32/executable_path.hpp"
#include "shell/win32/icon_win32.hpp"
#include "shell/win32/standard_error.hpp"
#include "shell/win32/text.hpp"
#include "shell/win32/url_opener_win32.hpp"
#include "shell/win32/web_view_host.hpp"

namespace mirvo::win32 {
namespace {

DWORD WINAPI run_work(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return 0;
}

}  // namespace

Win32Platform::Win32Platform(StartWithSystemFactory start_with_system_factory, DataFolderRule data_folder_rule,
                             SettingsFactory settings_factory)
    : start_with_system_factory_(std::move(start_with_system_factory)) {
  facilities_.data_folder_rule = std::move(data_folder_rule);
  facilities_.url_opener = std::make_unique<Win32UrlOpener>();
  facilities_.settings = settings_factory(registry_);
}

Win32Platform::~Win32Platform() = default;

shell::Result<> Win32Platform::run_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  HANDLE thread = CreateThread(nullptr, stack_bytes, run_work, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return std::unexpected(shell::Error{os_error_text(GetLastError())});
  UniqueHandle owner(thread);
  WaitForSingleObject(thread, INFINITE);
  return {};
}

std::optional<shell::IconBitmap> Win32Platform::load_default_icon() { return load_application_icon(); }

std::string Win32Platform::current_directory() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring directory(length, L'\0');
  length = GetCurrentDirectoryW(length, directory.data());
  if (length == 0 || length >= directory.size()) return {};
  directory.resize(length);
  return to_utf8(directory);
}

shell::Result<std::string> Win32Platform::executable_path() {
  auto path = win32::executable_path();
  if (!path) return std::unexpected(shell::Error{os_error_text(path.error())});
  return to_utf8(*path);
}

shell::Result<> Win32Platform::create_event_loop(shell::AppContext context,
                                                 shell::WindowEventHandler window_event_handler) {
  if (shell_) return std::unexpected(shell::Error{"the event loop exists already"});
  if (!context.command_handler) return std::unexpected(shell::Error{"the application context has no command handler"});
  // WebView2 and the shell's COM objects (ShellExecuteW's handlers among them)
  // need a single-threaded apartment on the UI thread.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(apartment)) return std::unexpected(shell::Error{"entering the COM apartment: " + os_error_text(apartment)});
  apartment_entered_ = true;
  // Windows groups the taskbar button and the notifications under this ID;
  // the installer's Start-menu shortcut carries the same one.
  SetCurrentProcessExplicitAppUserModelID(to_utf16(context.identifier).c_str());
  // The message queue of this thread comes into being with its first user32 call.
  MSG peek{};
  PeekMessageW(&peek, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  instance_channel_ = std::make_unique<Win32InstanceChannel>(context.identifier);
  bool runtime_available = web_view_runtime_available();
  shell_ = std::make_unique<Win32Shell>(std::move(context), std::move(window_event_handler), runtime_available,
                                        facilities_);
  return {};
}

shell::Shell& Win32Platform::shell() { return *shell_; }

// Asked for only after create_event_loop, which makes the channel.
shell::InstanceChannel& Win32Platform::instance_channel() { return *instance_channel_; }

shell::Result<> Win32Platform::install_start_with_system(shell::StartupEntry entry) {
  if (!start_with_system_factory_) return std::unexpected(shell::Error{"no start-with-system algorithm"});
  facilities_.start_with_system = start_with_system_factory_(registry_, std::move(entry));
  return {};
}

shell::Result<> Win32Platform::install_url_opener(std::string page_script) {
  facilities_.page_scripts.push_back(std::move(page_script));
  return {};
}

int Win32Platform::run_event_loop(std::function<void()> ready) {
  if (ready) ready();
  MSG message{};
  int status = 0;
  while ((status = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return status == 0 ? static_cast<int>(message.wParam) : 1;
}

void Win32Platform::exit_process(int code) {
  // No launch is answered from here on: closing the web view below runs the
  // message loop for a while, and a launch handled then would find the
  // program half taken apart. A second copy started meanwhile finds the mutex
  // but no listener, and ends.
  if (instance_channel_) instance_channel_->stop_listening();
  // The shell next: the tray icon leaves, the web view closes its browser
  // process, the windows go. Only then does the mutex let a new launch be the
  // first copy, so two copies never share the browsing data folder.
  if (shell_) shell_->release();
  if (instance_channel_) instance_channel_->release();
  if (apartment_entered_) {
    CoUninitialize();
    apartment_entered_ = false;
  }
  ExitProcess(static_cast<UINT>(code));
}

void Win32Platform::fail_fast(std::string_view message) {
  std::string line(message);
  line += '\n';
  write_standard_error(line);
  // __fastfail(FAST_FAIL_FATAL_APP_EXIT): the v10 mingw-w64 headers lack the intrinsic.
  __asm__ __volatile__("int $0x29" ::"c"(7) : "memory");
  __builtin_unreachable();
}

}  // namespace mirvo::win32
