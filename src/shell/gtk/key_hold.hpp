// Typing that waits while the page decides about a key after which the
// program may move the focus. The engine asks the page about each key in
// turn and hands a key back only once the page has left it alone, so a letter
// typed right after Ctrl+F would reach the page before the find bar takes
// the focus; held here, it goes to whoever has the focus once the answer is
// in.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class KeyHold {
 public:
  // Watches `view`'s keys before the engine takes them; `waits` is the
  // program's answer to which keys make typing wait. `view` must outlive this.
  KeyHold(WebKitWebView* view, shell::KeyQuestion waits);
  ~KeyHold();
  KeyHold(const KeyHold&) = delete;
  KeyHold& operator=(const KeyHold&) = delete;

 private:
  // A key event as the engine hands it back: a copy with the same fields.
  struct Stamp {
    GdkEventType type;
    guint32 time;
    guint16 keycode;
    bool operator==(const Stamp&) const = default;
  };
  struct GdkEventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
  };

  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data);
  static void on_page_answered(WebKitUserContentManager*, JSCValue* value, gpointer data);
  static gboolean on_answered(gpointer data);
  static gboolean on_bound(gpointer data);
  gboolean take(GdkEventKey& event);
  void pass(const Stamp& stamp);
  bool holds_press_of(guint16 keycode) const;
  // Once the event being handled now is done, ends the wait.
  void answered();
  // Ends the wait and gives the held keys to whoever has the focus now.
  void release();

  WebKitWebView* view_;
  shell::KeyQuestion waits_;
  gulong message_handler_ = 0;
  // The key whose answer is awaited, as the program saw it.
  std::optional<Stamp> awaited_;
  shell::Keystroke awaited_key_;
  // The last events given to the engine, to tell the ones it hands back.
  std::deque<Stamp> passed_;
  std::vector<std::unique_ptr<GdkEvent, GdkEventFree>> held_;
  bool replaying_ = false;
  SourceId answered_;
  SourceId bound_;
};

}  // namespace mirvo::gtk
