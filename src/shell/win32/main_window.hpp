// A top-level window whose whole client area is a web view.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "shell/shell.hpp"
#include "shell/win32/forwarding_window.hpp"
#include "shell/win32/handles.hpp"
#include "shell/win32/web_view_host.hpp"

namespace mirvo::win32 {

class MainWindow final : public shell::Window {
 public:
  // Creates the window hidden; `web_view_started` makes it visible when the
  // description (or a request since) asked for it, once its web view exists.
  [[nodiscard]] static shell::Result<std::unique_ptr<MainWindow>> create(std::string_view class_name,
                                                           const shell::WindowDescription& description,
                                                           const std::optional<shell::RgbaImage>& icon,
                                                           const shell::WindowEventHandler& event_handler);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_.handle(); }
  bool alive() const { return static_cast<bool>(window_); }
  // The web view, while it is still being created.
  void attach(std::unique_ptr<WebViewHost> web_view);
  // Its creation has ended well: requests held until now are carried out.
  void web_view_started();
  // Its creation has failed: the window stays hidden and empty.
  void web_view_failed() { creating_web_view_ = false; }
  bool creating_web_view() const { return creating_web_view_; }
  // Runs each time the taskbar (re)creates the window's button.
  void on_taskbar_button_created(std::function<void(HWND)> handler) { taskbar_button_created_ = std::move(handler); }
  // Runs when the Windows session ends: asked (WM_QUERYENDSESSION) and
  // decided (WM_ENDSESSION). The process may be ended at any time after.
  void on_session_ending(std::function<void()> handler) { session_ending_ = std::move(handler); }

  const std::string& label() const override { return label_; }
  [[nodiscard]] shell::Result<> unminimize() override;
  [[nodiscard]] shell::Result<> show() override;
  [[nodiscard]] shell::Result<> hide() override;
  [[nodiscard]] shell::Result<> set_focus() override;
  std::optional<shell::WindowPlacement> placement() const override;
  [[nodiscard]] shell::Result<> load(const url::Url& address) override;
  // WebView2 keeps its own error page, which names the reason; nothing changes.
  [[nodiscard]] shell::Result<> show_alternate_content(std::string_view, std::string_view) override { return {}; }
  // WebView2 finds, reloads and prints on its own keys (its browser
  // accelerator keys); the program has no part in them.
  [[nodiscard]] shell::Result<> run_page_command(shell::PageCommand) override {
    return std::unexpected(shell::Error{"WebView2 does this by itself"});
  }
  [[nodiscard]] shell::Result<> request_close() override;
  [[nodiscard]] shell::Result<> minimize() override;
  void set_background(shell::Rgb colour) override;

 private:
  MainWindow(const shell::WindowDescription& description, const shell::WindowEventHandler& event_handler);
  LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void emit(shell::WindowEventKind kind);
  void resize_web_view();

  std::string label_;
  std::optional<shell::LogicalSize> min_inner_size_;
  // Until the web view exists the window stays hidden: showing, hiding and
  // focusing only change what happens then.
  bool visible_at_creation_;
  bool focus_when_ready_ = false;
  bool web_view_ready_ = false;
  bool creating_web_view_ = true;
  // A remembered maximized window opens maximized the first time it shows.
  bool maximize_on_show_;
  const shell::WindowEventHandler& event_handler_;
  UniqueHicon icon_;
  ForwardingWindow window_;
  std::unique_ptr<WebViewHost> web_view_;
  UINT taskbar_button_message_ = RegisterWindowMessageW(L"TaskbarButtonCreated");
  std::function<void(HWND)> taskbar_button_created_;
  std::function<void()> session_ending_;
};

}  // namespace mirvo::win32
