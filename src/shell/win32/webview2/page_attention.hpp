// The web view's events that ask for the user's attention: title changes
// (which may carry the unread count), notification permission requests, and
// the page's notifications, which the host shows through the tray icon where
// the runtime lets it (ICoreWebView2_24).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "shell/shell.hpp"
#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/event_registration.hpp"

namespace mirvo::webview2 {

// The answer to a permission request: notifications by the program's
// notification rule, every other kind by its page permission rule.
COREWEBVIEW2_PERMISSION_STATE decide_permission(const win32::WebViewHostOptions& options,
                                                COREWEBVIEW2_PERMISSION_KIND kind, std::string_view uri);

class PageAttention {
 public:
  explicit PageAttention(const win32::WebViewHostOptions& options);
  ~PageAttention();
  PageAttention(const PageAttention&) = delete;
  PageAttention& operator=(const PageAttention&) = delete;

  // Registers the handlers on `web_view`. A runtime without ICoreWebView2_24
  // keeps showing notifications in its own UI.
  shell::Result<> wire(const ComPtr<ICoreWebView2>& web_view);
  // Removes every handler and takes shown notifications off the screen; runs
  // before the controller closes, after which the runtime refuses every call.
  void reset();

 private:
  // A notification on screen, and the page's way to take it back.
  struct Shown {
    ComPtr<ICoreWebView2Notification> notification;
    EventRegistration<ICoreWebView2Notification> close_requested;
  };
  void on_notification(ICoreWebView2NotificationReceivedEventArgs& args);
  void finish(std::uint64_t id, bool clicked);
  void close_requested(std::uint64_t id);

  const win32::WebViewHostOptions& options_;
  EventRegistration<ICoreWebView2> title_;
  EventRegistration<ICoreWebView2> permission_;
  EventRegistration<ICoreWebView2_24> notification_;
  std::map<std::uint64_t, std::unique_ptr<Shown>> shown_;
  // Handed to the presenter's reports, which may come after this is gone.
  std::shared_ptr<PageAttention*> self_;
};

}  // namespace mirvo::webview2
