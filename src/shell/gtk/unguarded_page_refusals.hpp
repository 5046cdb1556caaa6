// A web process without its guard (its library did not load, or it was cut
// off) has left every frame the engine's own dialogs and print(), and the
// engine would title a frame's dialog with the chat's address. Until the
// guard is back, the window shows no page dialog and prints nothing the page
// asks for: alert returns, confirm is false, prompt null, and a "leave this
// page?" question lets the page go.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

class UnguardedPageRefusals {
 public:
  // `view` must outlive this. Made before any other handler of the view's
  // dialogs and printing, so that it answers first.
  UnguardedPageRefusals(WebKitWebView* view, std::function<bool()> guarded);
  UnguardedPageRefusals(const UnguardedPageRefusals&) = delete;
  UnguardedPageRefusals& operator=(const UnguardedPageRefusals&) = delete;

 private:
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data);
  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data);

  std::function<bool()> guarded_;
  SignalConnection script_dialog_;
  SignalConnection print_;
};

}  // namespace mirvo::gtk
