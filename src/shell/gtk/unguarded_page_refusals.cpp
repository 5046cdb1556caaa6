/*
 * Connects to the view's script-dialog and print signals and refuses both while the guarded
 * callback returns false, logging each refusal to standard error.
 */
#include "shell/gtk/unguarded_page_refusals.hpp"

#include <cstdio>
#include <utility>

namespace mirvo::gtk {

UnguardedPageRefusals::UnguardedPageRefusals(WebKitWebView* view, std::function<bool()> guarded)
    : guarded_(std::move(guarded)) {
  script_dialog_ = SignalConnection(view, g_signal_connect(view, "script-dialog",
                                                           G_CALLBACK(&UnguardedPageRefusals::on_script_dialog), this));
  print_ = SignalConnection(view, g_signal_connect(view, "print", G_CALLBACK(&UnguardedPageRefusals::on_print), this));
}

gboolean UnguardedPageRefusals::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<UnguardedPageRefusals*>(data);
  // Returning FALSE lets the next handler or the engine's default dialog run as usual.
  if (self->guarded_()) return FALSE;
  // Handled without a word: the engine then answers as for a dismissed
  // dialog, but for "leave this page?", which would otherwise keep the page.
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  std::fputs("Mirvo: a page dialog was refused: the web process runs without its guard\n", stderr);
  // TRUE ends the emission, so no later handler shows the dialog.
  return TRUE;
}

gboolean UnguardedPageRefusals::on_print(WebKitWebView*, WebKitPrintOperation*, gpointer data) {
  auto* self = static_cast<UnguardedPageRefusals*>(data);
  // With the guard in place, the page's print() proceeds; otherwise TRUE stops the print dialog
  // from opening.
  if (self->guarded_()) return FALSE;
  std::fputs("Mirvo: a page's print() was refused: the web process runs without its guard\n", stderr);
  return TRUE;
}

}  // namespace mirvo::gtk
