#include "shell/gtk/script_dialogs.hpp"

#include <algorithm>
#include <utility>

namespace mirvo::gtk {
namespace {

shell::PageDialogKind kind_of(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return shell::PageDialogKind::alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return shell::PageDialogKind::confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return shell::PageDialogKind::prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return shell::PageDialogKind::before_unload;
  }
  return shell::PageDialogKind::alert;
}

// What the page gets back: `accepted` is the user's OK (or "leave"); a dialog
// closed any other way, or never shown, counts as dismissed.
void answer(WebKitScriptDialog* dialog, bool accepted, const char* typed) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // No text at all is the page's null; the engine would otherwise hand
      // back the prompt's default text.
      webkit_script_dialog_prompt_set_text(dialog, accepted ? typed : nullptr);
      break;
  }
}

}  // namespace

// A dialog on screen and the page's question it answers. The page waits for
// the answer; it gets a dismissed one if the window goes first.
struct ScriptDialogs::Open {
  WebKitScriptDialog* question;  // one reference of our own
  GtkWidget* widget;             // destroyed here
  GtkEntry* entry = nullptr;     // the prompt's text, inside `widget`

  Open(WebKitScriptDialog* question, GtkWidget* widget)
      : question(webkit_script_dialog_ref(question)), widget(widget) {}
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  ~Open() { close(false); }

  void close(bool accepted) {
    if (!question) return;
    answer(question, accepted, entry ? gtk_entry_get_text(entry) : nullptr);
    webkit_script_dialog_close(question);
    webkit_script_dialog_unref(std::exchange(question, nullptr));
    gtk_widget_destroy(widget);
  }
};

ScriptDialogs::ScriptDialogs(WebKitWebView* view, GtkWindow* window, shell::PageDialogHandler handler,
                             const shell::ShellTexts& texts, Guarded guarded)
    : view_(view),
      window_(window),
      handler_(std::move(handler)),
      texts_(texts),
      guarded_(std::move(guarded)),
      script_dialog_(view, g_signal_connect(view, "script-dialog", G_CALLBACK(&ScriptDialogs::on_script_dialog), this)),
      print_(view, g_signal_connect(view, "print", G_CALLBACK(&ScriptDialogs::on_print), this)),
      load_changed_(view, g_signal_connect(view, "load-changed", G_CALLBACK(&ScriptDialogs::on_load_changed), this)) {}

ScriptDialogs::~ScriptDialogs() { open_.clear(); }

void ScriptDialogs::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // The view's address moves to a load's target as soon as it starts, and
  // stays on a refused one (a mail link, another site); the document on
  // screen is the last one committed.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<ScriptDialogs*>(data)->document_ = uri ? uri : "";
}

bool ScriptDialogs::allowed(shell::PageDialogKind kind) const {
  if (!handler_) return false;
  // The engine names no frame: the top-level document answers for the
  // question, and keeping other sites' frames from getting this far is the
  // web process's part (its guard extension). A compromised web process can
  // still ask in the top-level document's name: its dialogs then stand as the
  // service's, with its words.
  const bool guarded = guarded_ && guarded_();
  return handler_({.frame = guarded ? shell::FrameKind::unknown : shell::FrameKind::child, .document = document_},
                  kind);
}

gboolean ScriptDialogs::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<ScriptDialogs*>(data);
  // Handled either way: the engine's own dialog would carry the page's address.
  const shell::PageDialogKind kind = kind_of(dialog);
  if (self->allowed(kind))
    self->show(dialog);
  else
    // Unasked, a page that wants to keep the user lets them go.
    answer(dialog, kind == shell::PageDialogKind::before_unload, nullptr);
  return TRUE;
}

void ScriptDialogs::show(WebKitScriptDialog* dialog) {
  const bool leaving = webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  const char* message = leaving ? texts_.leave_page_question.c_str() : webkit_script_dialog_get_message(dialog);
  GtkWidget* widget = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL,
                                             leaving ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                             message ? message : "");
  gtk_window_set_title(GTK_WINDOW(widget), texts_.dialog_title.c_str());
  auto* dialog_widget = GTK_DIALOG(widget);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      gtk_dialog_add_button(dialog_widget, texts_.ok_button.c_str(), GTK_RESPONSE_OK);
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      gtk_dialog_add_button(dialog_widget, texts_.cancel_button.c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(dialog_widget, texts_.ok_button.c_str(), GTK_RESPONSE_OK);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      gtk_dialog_add_button(dialog_widget, texts_.stay_button.c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(dialog_widget, texts_.leave_button.c_str(), GTK_RESPONSE_OK);
      break;
  }
  // Return takes the page's offer; staying is the default of "leave this page?".
  gtk_dialog_set_default_response(dialog_widget, leaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);

  auto open = std::make_unique<Open>(dialog, widget);
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->entry = GTK_ENTRY(gtk_entry_new());
    const char* default_text = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(open->entry, default_text ? default_text : "");
    gtk_entry_set_activates_default(open->entry, TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget));
    gtk_container_add(GTK_CONTAINER(area), GTK_WIDGET(open->entry));
    gtk_widget_show(GTK_WIDGET(open->entry));
  }
  g_signal_connect(widget, "response", G_CALLBACK(&ScriptDialogs::on_response), this);
  open_.push_back(std::move(open));
  gtk_window_present(GTK_WINDOW(widget));
}

void ScriptDialogs::on_response(GtkDialog* widget, gint response, gpointer data) {
  auto* self = static_cast<ScriptDialogs*>(data);
  auto open = std::ranges::find_if(self->open_, [&](const auto& held) { return held->widget == GTK_WIDGET(widget); });
  if (open == self->open_.end()) return;
  std::unique_ptr<Open> closing = std::move(*open);
  self->open_.erase(open);
  closing->close(response == GTK_RESPONSE_OK);
}

gboolean ScriptDialogs::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<ScriptDialogs*>(data);
  if (self->allowed(shell::PageDialogKind::print)) self->run_print_dialog(operation);
  // Handled either way: the engine would show its own dialog.
  return TRUE;
}

void ScriptDialogs::print_page() {
  GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view_));
  run_print_dialog(operation.get());
}

void ScriptDialogs::run_print_dialog(WebKitPrintOperation* operation) {
  // The dialog runs a main loop of its own, in which the page may call
  // print() again and the user may press Ctrl+P: one dialog is enough.
  if (printing_) return;
  printing_ = true;
  const WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(operation, window_);
  printing_ = false;
  // Printing goes on after the dialog closes; the operation lives until it has finished.
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    g_object_ref(operation);
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
  }
}

}  // namespace mirvo::gtk
