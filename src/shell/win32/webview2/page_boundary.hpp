// What may leave the window besides navigations: other programs started
// through URI schemes registered with the system, and downloads. The host
// reports what the runtime says of each and carries out the program's answer.
#pragma once

#include <string_view>

#include "shell/shell.hpp"
#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview2/com/all.hpp"
#include "shell/win32/webview2/com_ptr.hpp"
#include "shell/win32/webview2/event_registration.hpp"

namespace mirvo::webview2 {

// A document-creation script that reports to the host, from the top-level
// document only, what the runtime's download event does not say (it names
// neither a frame nor an initiator): the downloads and the navigations that
// the document starts itself ({"mirvoDownloadLink": address},
// {"mirvoNavigation": address}), the address a context menu opens over
// ({"mirvoContextMenu": address}, empty over nothing to save; one address
// per menu: over an image inside a link, the link's, so that menu's "save
// image" is refused), and the user's going on in the page after a menu
// ({"mirvoContextMenuClosed": true}). Each is posted as a string.
std::string_view download_link_script();

// Registers the handlers of both on a web view. A runtime without an
// interface (ICoreWebView2_4, _11, _18) keeps its own behaviour there.
class PageBoundary {
 public:
  explicit PageBoundary(const win32::WebViewHostOptions& options) : options_(options) {}

  shell::Result<> wire(const ComPtr<ICoreWebView2>& web_view);
  // A web message of the view (the top-level document's, as the runtime
  // documents it): the reports of download_link_script.
  void on_web_message(ICoreWebView2WebMessageReceivedEventArgs& args);
  // Removes every handler; runs before the controller closes.
  void reset();

 private:
  void on_external_launch(ICoreWebView2LaunchingExternalUriSchemeEventArgs& args);
  void on_download(ICoreWebView2DownloadStartingEventArgs& args);
  void report(shell::DownloadClue clue) const;

  const win32::WebViewHostOptions& options_;
  EventRegistration<ICoreWebView2_18> external_launch_;
  EventRegistration<ICoreWebView2_4> download_;
  EventRegistration<ICoreWebView2> frame_navigation_;
  EventRegistration<ICoreWebView2_11> context_menu_;
};

}  // namespace mirvo::webview2
