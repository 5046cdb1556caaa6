// What the top-level document paints behind its content, read after each
// load in a script world of its own (the page's scripts cannot reach its
// built-ins there), and the background the view and its window show before
// a document paints.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class PageColourReader {
 public:
  // `view` must outlive this.
  PageColourReader(WebKitWebView* view, shell::PageColoursHandler handler);
  ~PageColourReader();
  PageColourReader(const PageColourReader&) = delete;
  PageColourReader& operator=(const PageColourReader&) = delete;

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void on_read(GObject* view, GAsyncResult* result, gpointer data);

  WebKitWebView* view_;
  shell::PageColoursHandler handler_;
  // Cancelled when this goes, so that no answer arrives for it afterwards.
  GObjectPtr<GCancellable> cancellable_;
  SignalConnection load_changed_;
};

// Paints `window` and `view` in `colour` until the view's document paints.
void show_background(GtkWindow* window, WebKitWebView* view, shell::Rgb colour);

// The desktop theme's window colour, for a first run that knows no page colour.
shell::Rgb theme_background(GtkWindow* window);

}  // namespace mirvo::gtk
