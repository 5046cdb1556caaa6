#include "shell/gtk/key_hold.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/gtk/keys.hpp"

namespace mirvo::gtk {
namespace {

// The page's answer is seen twice. A key the page leaves alone comes back
// from the engine; for a key it keeps nothing comes back, so a script in a
// world of the program's own reports each key press once the page's handlers
// have run (a task after the event, so after the engine's answer). Only the
// key and its modifiers travel: "KeyF 1 0 0" is Ctrl+F.
constexpr char answer_world[] = "mirvo-key-answers";
constexpr char answer_handler[] = "mirvoKeyAnswered";
constexpr char answer_script[] = R"js((() => {
  const post = window.webkit.messageHandlers.mirvoKeyAnswered;
  addEventListener('keydown', event => {
    const answer = [event.code, +event.ctrlKey, +event.shiftKey, +event.altKey].join(' ');
    setTimeout(() => post.postMessage(answer), 0);
  }, true);
})();)js";

// The last bound of a wait, for an answer that never comes (the focus in a
// frame, whose keys the top document's world does not see, or a web process
// that does not answer). The keys then go to the focus, which is still the
// page: no worse than not holding them.
constexpr guint wait_bound_ms = 3000;
constexpr std::size_t passed_kept = 64;

// The key of a DOM `code` as the program names keys: "KeyF" is "f", "F3" is
// "F3"; others never match a key the program waits for.
std::string key_of_code(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
  return std::string(code);
}

}  // namespace

KeyHold::KeyHold(WebKitWebView* view, shell::KeyQuestion waits) : view_(view), waits_(std::move(waits)) {
  // Before the engine's own handler, which sends the key to the page.
  g_signal_connect(view_, "key-press-event", G_CALLBACK(&KeyHold::on_key), this);
  g_signal_connect(view_, "key-release-event", G_CALLBACK(&KeyHold::on_key), this);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  WebKitUserScript* script = webkit_user_script_new_for_world(answer_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, answer_world,
                                                              nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  const std::string signal = std::string("script-message-received::") + answer_handler;
  message_handler_ = g_signal_connect(manager, signal.c_str(), G_CALLBACK(&KeyHold::on_page_answered), this);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, answer_handler, answer_world);
}

KeyHold::~KeyHold() {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  g_signal_handler_disconnect(manager, message_handler_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(manager, answer_handler, answer_world);
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean KeyHold::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  return static_cast<KeyHold*>(data)->take(*event);
}

bool KeyHold::holds_press_of(guint16 keycode) const {
  for (const auto& event : held_)
    if (event->type == GDK_KEY_PRESS && event->key.hardware_keycode == keycode) return true;
  return false;
}

void KeyHold::pass(const Stamp& stamp) {
  passed_.push_back(stamp);
  if (passed_.size() > passed_kept) passed_.pop_front();
}

gboolean KeyHold::take(GdkEventKey& event) {
  const Stamp stamp{event.type, event.time, event.hardware_keycode};
  for (const Stamp& passed : passed_) {
    if (passed != stamp) continue;
    // The engine hands back a key the page left alone. If it is the awaited
    // one, the window's handler acts on it after this one (and may move the
    // focus); the held keys follow.
    if (awaited_ && stamp == *awaited_) answered();
    return FALSE;
  }
  if (replaying_ || !awaited_) {
    if (!replaying_ && event.type == GDK_KEY_PRESS && waits_(key_press_of(event))) {
      awaited_ = stamp;
      awaited_key_ = key_press_of(event);
      bound_ = SourceId(g_timeout_add(wait_bound_ms, &KeyHold::on_bound, this));
    }
    pass(stamp);
    return FALSE;
  }
  if (event.type == GDK_KEY_RELEASE && !holds_press_of(event.hardware_keycode)) {
    // The release of a key pressed before the wait (the F of Ctrl+F, the
    // Ctrl): the page saw its press, so it sees its release too.
    pass(stamp);
    return FALSE;
  }
  held_.emplace_back(gdk_event_copy(reinterpret_cast<GdkEvent*>(&event)));
  return TRUE;
}

// A compromised web process can send this report early or never: the held
// keys then go to the focus at once (the page, which would have had them
// without the hold) or after the last bound. It cannot send them anywhere
// else, and the page's own world has no such handler to call.
void KeyHold::on_page_answered(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  auto* self = static_cast<KeyHold*>(data);
  if (!self->awaited_ || !jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  char code[32] = {};
  int control = 0, shift = 0, alt = 0;
  if (std::sscanf(text.get(), "%31s %d %d %d", code, &control, &shift, &alt) != 4) return;
  const shell::Keystroke& awaited = self->awaited_key_;
  // Answers for the keys before the awaited one come first; they do not count.
  if (key_of_code(code) == awaited.key && bool(control) == awaited.control && bool(shift) == awaited.shift &&
      bool(alt) == awaited.alt)
    self->answered();
}

void KeyHold::answered() {
  // Not from inside the engine's handing back of a key: a key given to the
  // engine now would be handed back too, instead of sent to the page. Before
  // any key the display sends next, which would overtake the held ones.
  if (!answered_) answered_ = SourceId(g_idle_add_full(G_PRIORITY_HIGH, &KeyHold::on_answered, this, nullptr));
}

gboolean KeyHold::on_answered(gpointer data) {
  auto* self = static_cast<KeyHold*>(data);
  self->answered_.forget();
  self->release();
  return G_SOURCE_REMOVE;
}

gboolean KeyHold::on_bound(gpointer data) {
  auto* self = static_cast<KeyHold*>(data);
  self->bound_.forget();
  self->release();
  return G_SOURCE_REMOVE;
}

void KeyHold::release() {
  awaited_.reset();
  answered_.reset();
  bound_.reset();
  auto held = std::move(held_);
  held_.clear();
  // Through the toplevel, as from the display: the window gives each key to
  // its focus, the find bar's field or the page.
  replaying_ = true;
  for (auto& event : held) gtk_main_do_event(event.get());
  replaying_ = false;
}

}  // namespace mirvo::gtk
