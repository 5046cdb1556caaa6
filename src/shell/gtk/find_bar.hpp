// The find bar over the page: a search field at the window's top right that
// highlights the page's matches (the engine's find controller) and shows
// their count. Escape closes it. Closed, it is not part of the window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class FindBar {
 public:
  // Puts the bar on `overlay`, whose main child is `view`. Keys pressed in the
  // bar's field that it does not use itself go to `keys`. `view` and
  // `overlay` must outlive this.
  FindBar(GtkOverlay* overlay, WebKitWebView* view, shell::FindBarTexts texts, shell::KeyHandler keys);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with its field focused and its text selected.
  void open();
  // The next or previous match; opens the bar while it is closed or empty.
  void next();
  void previous();
  // Hides the bar, takes the highlights away and gives the page the focus.
  void close();
  bool is_open() const;

 private:
  static void on_changed(GtkSearchEntry*, gpointer data);
  static void on_stop(GtkSearchEntry*, gpointer data);
  static void on_activate(GtkEntry*, gpointer data);
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data);
  static void on_counted(WebKitFindController*, guint matches, gpointer data);
  static void on_not_found(WebKitFindController*, gpointer data);
  void search();
  bool empty() const;

  WebKitWebView* view_;
  WebKitFindController* finder_;  // the view's own
  shell::FindBarTexts texts_;
  shell::KeyHandler keys_;
  GtkOverlay* overlay_ = nullptr;
  // Kept here, and on the overlay only while open.
  GObjectPtr<GtkWidget> bar_;
  GtkEntry* entry_ = nullptr;
  GtkLabel* count_ = nullptr;
  SignalConnection counted_;
  SignalConnection not_found_;
};

}  // namespace mirvo::gtk
