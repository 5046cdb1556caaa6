/*
 * Takes over the download entries of a view's context menu. When the menu opens, on_context_menu
 * swaps each link, image, video or audio download entry for one bound to the shared "mirvo-save"
 * action, with the entry's address as the action's string parameter. Choosing that entry runs
 * on_save, which first reports the address to the program's download rule as a menu choice and
 * then starts the download from the view. ask_destination is the separate step that runs a modal
 * save dialog for a download and either sets where it goes or cancels it.
 */
#include "shell/gtk/chosen_downloads.hpp"

#include "shell/gtk/downloads.hpp"

namespace mirvo::gtk {
namespace {

// The entries whose download the shell starts itself, with the address the
// hit test gives for each.
const char* address_for(WebKitContextMenuAction action, WebKitHitTestResult* hit) {
  // Any other action gives nothing, so its entry is left as the engine made it; a null address
  // from the hit test has the same effect.
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return webkit_hit_test_result_get_link_uri(hit);
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return webkit_hit_test_result_get_image_uri(hit);
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return webkit_hit_test_result_get_media_uri(hit);
    default:
      return nullptr;
  }
}

// Link downloads need no case of their own: they fall to the default, which also covers any action
// address_for has already turned away.
const std::string& label_for(WebKitContextMenuAction action, const shell::ShellTexts& texts) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return texts.save_image_as;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      return texts.save_video_as;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return texts.save_audio_as;
    default:
      return texts.save_link_as;
  }
}

}  // namespace

ChosenDownloads::ChosenDownloads(WebKitWebView* view, const shell::ShellTexts& texts,
                                 const shell::PageDownloads& downloads)
    : view_(view),
      texts_(texts),
      downloads_(downloads),
      save_(g_simple_action_new("mirvo-save", G_VARIANT_TYPE_STRING)) {
  // Every replaced entry shares this one action, so a single handler serves them all and tells
  // them apart by the string parameter.
  g_signal_connect(save_.get(), "activate", G_CALLBACK(&ChosenDownloads::on_save), this);
  menu_ = SignalConnection(view_, g_signal_connect(view_, "context-menu", G_CALLBACK(&ChosenDownloads::on_context_menu),
                                                   this));
}

ChosenDownloads::~ChosenDownloads() { g_signal_handlers_disconnect_by_data(save_.get(), this); }

gboolean ChosenDownloads::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                          gpointer data) {
  auto* self = static_cast<ChosenDownloads*>(data);
  int position = 0;
  // The next link is saved before the body runs because removing the entry frees its list node.
  // Removing one entry and inserting one at the same position keeps the count unchanged, so
  // position still matches item on the next pass.
  for (GList* item = webkit_context_menu_get_items(menu); item; ++position) {
    GList* next = item->next;
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(entry);
    if (const char* address = address_for(action, hit)) {
      // In the engine's entry's place; only what the choice does changes.
      WebKitContextMenuItem* own = webkit_context_menu_item_new_from_gaction(
          G_ACTION(self->save_.get()), label_for(action, self->texts_).c_str(),
          g_variant_new_string(address));
      webkit_context_menu_remove(menu, entry);
      webkit_context_menu_insert(menu, own, position);
    }
    item = next;
  }
  // FALSE lets the engine go on and show the menu as edited here.
  return FALSE;
}

void ChosenDownloads::on_save(GSimpleAction*, GVariant* uri, gpointer data) {
  auto* self = static_cast<ChosenDownloads*>(data);
  const char* address = g_variant_get_string(uri, nullptr);
  // The consent is reported before the download is started, so the rule already holds the address
  // when the download reaches it.
  if (self->downloads_.clue) self->downloads_.clue({.kind = shell::DownloadClueKind::menu_chosen, .address = address});
  GObjectPtr<WebKitDownload> download(webkit_web_view_download_uri(self->view_, address));
}

void ask_destination(WebKitDownload* download, const std::string& suggested_name, const shell::ShellTexts& texts) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  // Without a view, or when the top-level widget is not a window, the dialog opens with no parent.
  GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  GtkWindow* parent = toplevel && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GObjectPtr<GtkFileChooserNative> dialog(
      gtk_file_chooser_native_new(texts.save_dialog_title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                  texts.save_button.c_str(), texts.cancel_button.c_str()));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  const std::string folder = download_folder();
  // The folder is created first so that the dialog has somewhere to open in.
  g_mkdir_with_parents(folder.c_str(), 0700);
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, download_file_name(suggested_name).c_str());
  // Modal: the engine waits for the destination until the handler returns.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) {
    webkit_download_cancel(download);
    return;
  }
  GCharPtr uri(gtk_file_chooser_get_uri(chooser));
  // If the chooser gives back no URI, the download is cancelled exactly as if the user had
  // declined.
  if (!uri) {
    webkit_download_cancel(download);
    return;
  }
  // The dialog asked before replacing a file the user picked.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
}

}  // namespace mirvo::gtk
