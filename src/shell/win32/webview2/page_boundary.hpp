// What may leave the window besides navigations: other programs started
// through URI schemes registered with the system, and downloads. Neither is
// decided by the navigation rule, which sees only the top-level document.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/shell.hpp"
#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/event_registration.hpp"

namespace mirvo::webview2 {

// A document-creation script that reports, from the top-level document only,
// each click on a link with a download attribute ({"mirvoDownloadLink":
// address}, posted as a string). Such a download follows no navigation, and
// a data: address names no origin.
std::string_view download_link_script();

// Who started the downloads of the web view. The runtime's download event
// names no frame and no initiator, so the host keeps what the other events
// said: the addresses that child frames are navigating to (a frame's
// navigation whose answer is a file turns into a download before it ends),
// the download links that the service's top-level document clicked, and
// whether the user has opened the context menu since the last download.
class DownloadStarters {
 public:
  explicit DownloadStarters(std::string service_origin) : service_origin_(std::move(service_origin)) {}

  void frame_navigation_started(std::uint64_t id, std::string uri);
  void frame_navigation_ended(std::uint64_t id);
  void context_menu_opened() { context_menu_open_ = true; }
  void service_link_clicked(std::string uri);

  // Whether a download of `uri` may be saved: not while a child frame is
  // navigating to it; yes when the service's top-level document clicked a
  // download link to it (once per click), when the user's context menu can
  // have asked for it (once per menu), or when it is the service's own (its
  // exact origin, or a blob: of that origin, which only the service's
  // documents can make).
  bool may_save(std::string_view uri);

 private:
  // Oldest first; a frame that never finishes its navigations cannot make
  // this grow without end.
  static constexpr std::size_t kept_navigations = 256;
  // A few, the latest last.
  static constexpr std::size_t kept_links = 16;
  std::string service_origin_;
  std::vector<std::pair<std::uint64_t, std::string>> frame_navigations_;
  std::deque<std::string> clicked_links_;
  bool context_menu_open_ = false;
};

// Registers the handlers of both on a web view. A runtime without an
// interface (ICoreWebView2_4, _11, _18) keeps its own behaviour there.
class PageBoundary {
 public:
  explicit PageBoundary(const win32::WebViewHostOptions& options)
      : options_(options), downloads_(options.service_origin) {}

  shell::Result<> wire(const ComPtr<ICoreWebView2>& web_view);
  // A web message of the view (the top-level document's, as the runtime
  // documents it): the download links the service's page clicked.
  void on_web_message(ICoreWebView2WebMessageReceivedEventArgs& args);
  // Removes every handler; runs before the controller closes.
  void reset();

 private:
  void on_external_launch(ICoreWebView2LaunchingExternalUriSchemeEventArgs& args);
  void on_download(ICoreWebView2DownloadStartingEventArgs& args);

  const win32::WebViewHostOptions& options_;
  DownloadStarters downloads_;
  EventRegistration<ICoreWebView2_18> external_launch_;
  EventRegistration<ICoreWebView2_4> download_;
  EventRegistration<ICoreWebView2> frame_navigation_;
  EventRegistration<ICoreWebView2> frame_navigation_end_;
  EventRegistration<ICoreWebView2_11> context_menu_;
};

}  // namespace mirvo::webview2
