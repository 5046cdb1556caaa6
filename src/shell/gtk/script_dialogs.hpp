// A page's alert, confirm, prompt, "leave this page?" and print(): the program
// says whether each may appear at all, and those that may appear as Mirvo's
// own dialogs over the main window, titled with the program's name and never
// with an address. The engine's own dialogs (titled "JavaScript - <address>")
// never show.
//
// WebKitGTK's script-dialog and print signals name no frame, so the program
// is asked about the view's top-level document as it was last committed.
// Another site's frame has to be stopped inside the web process, before its
// question leaves it: whatever reaches this point is taken for the top-level
// document's. A web process without its guard extension stops nothing, so
// everything it asks counts as a child frame's.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class ScriptDialogs {
 public:
  // Whether the web process that drew the page has its guard now.
  using Guarded = std::function<bool()>;

  // `view`, `window` and `texts` must outlive this.
  ScriptDialogs(WebKitWebView* view, GtkWindow* window, shell::PageDialogHandler handler,
                const shell::ShellTexts& texts, Guarded guarded);
  ~ScriptDialogs();
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  // The print dialog for the user's own command (Ctrl+P); nothing while one
  // is open already.
  void print_page();

 private:
  struct Open;

  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data);
  static void on_response(GtkDialog* widget, gint response, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);

  // Whether the program lets the page put a dialog of `kind` in front of the user.
  bool allowed(shell::PageDialogKind kind) const;
  void show(WebKitScriptDialog* dialog);
  void run_print_dialog(WebKitPrintOperation* operation);

  WebKitWebView* view_;
  GtkWindow* window_;
  shell::PageDialogHandler handler_;
  const shell::ShellTexts& texts_;
  Guarded guarded_;
  // The top-level document on screen: its address as it was committed.
  std::string document_;
  std::vector<std::unique_ptr<Open>> open_;
  bool printing_ = false;
  SignalConnection script_dialog_;
  SignalConnection print_;
  SignalConnection load_changed_;
};

}  // namespace mirvo::gtk
