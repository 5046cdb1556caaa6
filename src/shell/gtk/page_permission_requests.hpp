// The web view's permission requests and queries other than notifications,
// decided by the program's rule: camera and microphone (asked once through a
// dialog of the program, the answer kept by the program), screen capture
// (the desktop's own picker, every time), device names, and the rest. Also
// switches on the engine's media streams and WebRTC, which the requests need.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class PagePermissionRequests {
 public:
  // `view`, `permissions` and `shell` must outlive this. `mock_capture_devices`
  // gives the engine a stand-in camera and microphone (test builds only).
  // `guarded` says whether the view's web process has its guard.
  PagePermissionRequests(WebKitWebView* view, const shell::PagePermissions& permissions, shell::Shell& shell,
                         bool mock_capture_devices, std::function<bool()> guarded);
  ~PagePermissionRequests();
  PagePermissionRequests(const PagePermissionRequests&) = delete;
  PagePermissionRequests& operator=(const PagePermissionRequests&) = delete;

 private:
  static gboolean on_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data);
  static gboolean on_query(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer data);
  static gboolean on_guard_query(WebKitWebView* view, WebKitUserMessage* message, gpointer data);
  static void on_answer(GtkDialog* dialog, gint response, gpointer data);

  // The address of the document that asks, or nothing when none can be named.
  std::string asking_document() const;
  // Nothing: the engine's default.
  std::optional<WebKitPermissionState> state_of(std::string_view origin, shell::PageCapability capability) const;

  shell::PermissionRuling rule(std::string_view origin, shell::PageCapability capability) const;
  // False leaves the request to the engine.
  bool decide(WebKitPermissionRequest* request);
  void decide_capture(WebKitPermissionRequest* request, std::string_view origin,
                      std::span<const shell::PageCapability> capabilities);
  void ask(WebKitPermissionRequest* request, std::vector<shell::PageCapability> undecided);

  WebKitWebView* view_;
  const shell::PagePermissions& permissions_;
  shell::Shell& shell_;
  std::function<bool()> guarded_;
  SignalConnection request_;
  SignalConnection query_;
  SignalConnection guard_query_;
  // One question at a time; requests that come meanwhile wait for its answer.
  GtkWidget* dialog_ = nullptr;
  GObjectPtr<WebKitPermissionRequest> asking_;
  std::vector<shell::PageCapability> asked_;
  std::deque<GObjectPtr<WebKitPermissionRequest>> waiting_;
};

}  // namespace mirvo::gtk
