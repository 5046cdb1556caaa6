// Tells the program how the view's top-level loads end and when its web
// process dies, and shows alternate content in place of the engine's error
// page. Connected after the navigation policy: a load that the policy refused
// stops at its handler and never reaches the program as a failure.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

// What a failed load's error means for the program.
shell::LoadFailure classify_load_error(const GError* error, bool certificate_rejected);

class PageEvents {
 public:
  // `view` must outlive this.
  PageEvents(WebKitWebView* view, shell::PageEventHandler handler);
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Shows `html` under `failed_address`; the view's address stays the failed one.
  void show_alternate_content(std::string_view html, std::string_view failed_address);

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data);
  static gboolean on_tls_errors(WebKitWebView* view, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data);
  static void on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);
  void dispatch(const shell::PageEvent& event);

  WebKitWebView* view_;
  shell::PageEventHandler handler_;
  bool alternate_requested_ = false;  // the next load to start is alternate content
  bool alternate_loading_ = false;    // the current load is alternate content
  bool certificate_rejected_ = false; // the current load's certificate was refused
  SignalConnection load_changed_;
  SignalConnection load_failed_;
  SignalConnection tls_errors_;
  SignalConnection terminated_;
};

}  // namespace mirvo::gtk
