/*
 * Runs an in-page search bar over a web view through its WebKit find controller. The bar's box is
 * built once and kept by its own reference. open() puts it on the overlay and close() takes it
 * off, and having a parent is what is_open() reports. Each change of text reruns search(), which
 * both highlights and counts matches. The controller's counted-matches and failed-to-find-text
 * signals then fill the count label using the caller's count text. Return and the arrow buttons
 * step forward and back, while Control and function keys go to the caller's key handler.
 */
#include "shell/gtk/find_bar.hpp"

#include "shell/gtk/keys.hpp"

namespace mirvo::gtk {
namespace {

// Case-insensitive, and wrapping from the last match back to the first. The G_MAXUINT passed with
// it sets no cap on the number of matches.
constexpr guint find_options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// A screen reader says the name and reads the tip as the description; GTK
// would otherwise name an icon button after its icon, in English.
void describe(GtkWidget* widget, const shell::FindBarTexts::Control& texts) {
  gtk_widget_set_tooltip_text(widget, texts.tip.c_str());
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  atk_object_set_name(accessible, texts.name.c_str());
  atk_object_set_description(accessible, texts.tip.c_str());
}

GtkWidget* icon_button(const char* icon, const shell::FindBarTexts::Control& texts) {
  // The buttons cannot take focus, so clicking them leaves the focus in the search field.
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  describe(button, texts);
  gtk_widget_set_can_focus(button, FALSE);
  return button;
}

}  // namespace

FindBar::FindBar(GtkOverlay* overlay, WebKitWebView* view, shell::FindBarTexts texts, shell::KeyHandler keys)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      texts_(std::move(texts)),
      keys_(std::move(keys)) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "app-notification");
  gtk_widget_set_halign(box, GTK_ALIGN_END);
  gtk_widget_set_valign(box, GTK_ALIGN_START);
  gtk_widget_set_margin_end(box, 16);

  GtkWidget* entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), texts_.placeholder.c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 24);
  describe(entry, texts_.field);
  GtkWidget* count = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(count), 14);
  GtkWidget* up = icon_button("go-up-symbolic", texts_.previous);
  GtkWidget* down = icon_button("go-down-symbolic", texts_.next);
  GtkWidget* shut = icon_button("window-close-symbolic", texts_.close);
  for (GtkWidget* child : {entry, count, up, down, shut}) gtk_box_pack_start(GTK_BOX(box), child, FALSE, FALSE, 0);
  gtk_widget_show_all(box);

  overlay_ = overlay;
  // ref_sink takes over the floating box, so it survives gtk_container_remove in close() and
  // open() can put it back.
  bar_ = GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref_sink(box)));
  entry_ = GTK_ENTRY(entry);
  count_ = GTK_LABEL(count);
  g_signal_connect(entry, "search-changed", G_CALLBACK(&FindBar::on_changed), this);
  g_signal_connect(entry, "stop-search", G_CALLBACK(&FindBar::on_stop), this);
  g_signal_connect(entry, "activate", G_CALLBACK(&FindBar::on_activate), this);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(&FindBar::on_key), this);
  g_signal_connect_swapped(up, "clicked", G_CALLBACK(+[](FindBar* self) { self->previous(); }), this);
  g_signal_connect_swapped(down, "clicked", G_CALLBACK(+[](FindBar* self) { self->next(); }), this);
  g_signal_connect_swapped(shut, "clicked", G_CALLBACK(+[](FindBar* self) { self->close(); }), this);
  counted_ = SignalConnection(finder_,
                              g_signal_connect(finder_, "counted-matches", G_CALLBACK(&FindBar::on_counted), this));
  not_found_ = SignalConnection(finder_, g_signal_connect(finder_, "failed-to-find-text",
                                                          G_CALLBACK(&FindBar::on_not_found), this));
}

FindBar::~FindBar() {
  // The bar's widgets may outlive this on the overlay; their handlers must not.
  g_signal_handlers_disconnect_by_data(entry_, this);
}

bool FindBar::is_open() const { return gtk_widget_get_parent(bar_.get()) != nullptr; }

bool FindBar::empty() const { return gtk_entry_get_text_length(entry_) == 0; }

void FindBar::open() {
  // The closed bar stays off the overlay, so that a screen reader does not
  // find its controls among the window's.
  if (!is_open()) gtk_overlay_add_overlay(overlay_, bar_.get());
  gtk_widget_grab_focus(GTK_WIDGET(entry_));  // selects the text, ready to be replaced
  if (!empty()) search();
}

void FindBar::next() {
  // A step on a closed or empty bar opens it instead; open() searches again if the field holds
  // text.
  if (!is_open() || empty()) return open();
  webkit_find_controller_search_next(finder_);
}

void FindBar::previous() {
  if (!is_open() || empty()) return open();
  webkit_find_controller_search_previous(finder_);
}

void FindBar::close() {
  // Finishing clears the page's highlights even when the bar is already closed; focus then returns
  // to the page.
  webkit_find_controller_search_finish(finder_);
  if (is_open()) gtk_container_remove(GTK_CONTAINER(overlay_), bar_.get());
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(entry_);
  // An empty field ends the search and blanks the count rather than searching for nothing.
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(count_, "");
    return;
  }
  // The search and the count are separate requests; the number arrives later through on_counted.
  webkit_find_controller_search(finder_, text, find_options, G_MAXUINT);
  webkit_find_controller_count_matches(finder_, text, find_options, G_MAXUINT);
}

void FindBar::on_changed(GtkSearchEntry*, gpointer data) { static_cast<FindBar*>(data)->search(); }

void FindBar::on_stop(GtkSearchEntry*, gpointer data) { static_cast<FindBar*>(data)->close(); }

void FindBar::on_activate(GtkEntry*, gpointer data) { static_cast<FindBar*>(data)->next(); }

gboolean FindBar::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // Shift+Return steps back. Returning TRUE stops the entry from also handling Return, which would
  // step forward.
  if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) && (event->state & GDK_SHIFT_MASK)) {
    self->previous();
    return TRUE;
  }
  // The field's own keys (typing, Escape, Return) are the field's.
  const shell::Keystroke key = key_press_of(*event);
  // Keys with Control, or whose name starts with "F", are offered to keys_. If it is unset or
  // declines, FALSE lets the entry handle the key.
  if (!key.control && !key.key.starts_with("F")) return FALSE;
  return self->keys_ && self->keys_(key) ? TRUE : FALSE;
}

void FindBar::on_counted(WebKitFindController*, guint matches, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  // A count that arrives after the field was cleared is ignored, so the label that search()
  // blanked stays blank.
  if (self->texts_.count && !self->empty()) gtk_label_set_text(self->count_, self->texts_.count(matches).c_str());
}

// When nothing is found, the label shows a count of zero, through the same texts_.count.
void FindBar::on_not_found(WebKitFindController*, gpointer data) { on_counted(nullptr, 0, data); }

}  // namespace mirvo::gtk
