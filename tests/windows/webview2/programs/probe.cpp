// A plain window hosting the WebView2 host, set up the way the program sets up
// its main window, for the Wine tests of the host and its loader.
//
//   webview2_probe.exe version
//       prints "available=0|1<TAB>version=TEXT" (what the loader finds)
//   webview2_probe.exe host URL DATA_FOLDER
//       creates the host for URL and runs until WM_QUIT; prints
//       "created" or "failed<TAB>message", and at the end
//       "closed_in_ms=N", how long closing the host took; every address
//       handed to the URL opener is printed as "open_url<TAB>ADDRESS", every
//       page event as "page_event<TAB>KIND<TAB>ADDRESS<TAB>HTTP<TAB>FAILURE"
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app/assets.hpp"
#include "app/download_rule.hpp"
#include "app/main_window.hpp"
#include "app/navigation.hpp"
#include "app/permissions.hpp"
#include "app/web_view_environment.hpp"
#include "shell/page_bridge.hpp"
#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview2/loader.hpp"
#include "shell/win32/webview2/text.hpp"

namespace {

using namespace mirvo;

void print(const std::string& line);

// Prints every address; only web addresses go on to the shell. Wine's own
// handlers for other schemes (mailto:, tel:) wait on a dialog.
class ShellExecuteOpener final : public shell::UrlOpener {
 public:
  shell::Result<> open_url(std::string_view address) override {
    print("open_url\t" + std::string(address));
    if (!address.starts_with("http:") && !address.starts_with("https:")) return {};
    const auto wide = webview2::to_utf16(address);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return {};
    return std::unexpected(shell::Error{"ShellExecuteExW failed"});
  }
};

void print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

const char* kind_name(shell::PageEventKind kind) {
  switch (kind) {
    case shell::PageEventKind::loaded: return "loaded";
    case shell::PageEventKind::load_failed: return "load_failed";
    case shell::PageEventKind::content_gone: return "content_gone";
    case shell::PageEventKind::unresponsive: return "unresponsive";
  }
  return "?";
}

const char* failure_name(shell::LoadFailure failure) {
  switch (failure) {
    case shell::LoadFailure::network: return "network";
    case shell::LoadFailure::certificate: return "certificate";
    case shell::LoadFailure::cancelled: return "cancelled";
    case shell::LoadFailure::refused: return "refused";
    case shell::LoadFailure::other: return "other";
  }
  return "?";
}

int version_mode() {
  auto version = webview2::available_browser_version();
  print(std::string("available=") + (win32::web_view_runtime_available() ? "1" : "0") +
        "\tversion=" + (version ? webview2::to_utf8(*version) : std::string()));
  return 0;
}

int host_mode(const std::string& url, const std::wstring& data_folder) {
  // The apartment that mirvo.exe enters with its event loop.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
    print("failed\tCoInitializeEx");
    return 1;
  }
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"mirvo-webview2-probe";
  RegisterClassW(&window_class);
  HWND window = CreateWindowW(L"mirvo-webview2-probe", L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                              nullptr, nullptr, window_class.hInstance, nullptr);

  const auto grants = make_grant_table(ServiceOrigin::of(url));
  static ShellExecuteOpener opener;

  win32::WebViewHostOptions options;
  options.window = window;
  options.url = url;
  options.initialization_scripts = {page_marker_script("windows"),
                                    "// second script: every byte counts\n\t'é ✓ \\';\r\n"};
  options.bridge_key = "0123456789abcdef0123456789abcdef";
  options.initialization_scripts.push_back(
      shell::bridge::page_script(options.bridge_key, shell::bridge::Transport::webview2_message));
  static NavigationRule rule(*ServiceOrigin::of(url));
  options.navigation_handler = [](const shell::Navigation& navigation) {
    return handle_navigation(rule, navigation, opener);
  };
  static DownloadRule downloads(*ServiceOrigin::of(url));
  options.downloads = {
      .clue = [](const shell::DownloadClue& clue) { downloads.note(clue, DownloadRule::Clock::now()); },
      .decide =
          [](const shell::DownloadStart& download) { return downloads.decide(download, DownloadRule::Clock::now()); },
  };
  // Printed only: recovering is the program's business, tested with mirvo.exe.
  options.page_event_handler = [](const shell::PageEvent& event) {
    const bool failed = event.kind == shell::PageEventKind::load_failed;
    print(std::string("page_event\t") + kind_name(event.kind) + "\t" + event.address + "\t" +
          std::to_string(event.http_status) + "\t" + (failed ? failure_name(event.failure) : "-"));
  };
  options.command_handler = [&grants](const shell::CommandRequest& request) -> shell::CommandReply {
    switch (check_command(grants, request)) {
      case Verdict::dispatch: return std::string("null");
      case Verdict::refuse_not_found: return std::unexpected(not_found_message(request.command));
      case Verdict::refuse_not_allowed: break;
    }
    return std::unexpected(not_allowed_message(request.command));
  };
  options.assets = find_asset;
  options.environment = web_view_environment();
  options.data_folder = data_folder;
  options.window_label = "main";
  options.background = shell::Rgb{0x10, 0x20, 0x30};
  options.page_colours_handler = [](const shell::PageColours& colours) {
    std::string line = "page_colours\t" + colours.document + "\t";
    for (std::size_t i = 0; i < colours.backgrounds.size(); ++i) line += (i ? "|" : "") + colours.backgrounds[i];
    print(line);
  };

  int status = 0;
  std::unique_ptr<win32::WebViewHost>* created = nullptr;
  auto host = win32::create_web_view_host(std::move(options), [&status, &created](shell::Result<> started) {
    if (started) {
      print("created");
      // A theme change and a page colour once the web view exists.
      if (created) (*created)->set_dark_theme(true);
      if (created) (*created)->set_background(shell::Rgb{0x30, 0x20, 0x10});
      return;
    }
    print("failed\t" + started.error().message);
    status = 1;
    PostQuitMessage(1);
  });
  if (!host) {
    print("failed\t" + host.error().message);
    return 1;
  }
  created = &*host;

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  const ULONGLONG closing = GetTickCount64();
  host->reset();
  print("closed_in_ms=" + std::to_string(GetTickCount64() - closing));
  DestroyWindow(window);
  CoUninitialize();
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"version") return version_mode();
  if (mode == L"host" && argc > 3) return host_mode(webview2::to_utf8(argv[2]), argv[3]);
  print("usage: webview2_probe.exe version | host URL DATA_FOLDER");
  return 2;
}
