// "Save image as…" and "Download linked file" from the context menu. The
// engine's own entries start a download that names no starter (its request
// carries no Referer), which the download rule refuses. Here the entries are
// the shell's: the user's choice is the consent, and a save dialog asks where
// the file goes.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

// Takes the address of a download that the user chose from the context menu
// of `view`, once: true when `uri` is one.
bool take_chosen_download(WebKitWebView* view, const std::string& uri);

// Replaces the context menu's download entries of `view` with entries in the
// words of `texts`; both must outlive this.
class ChosenDownloads {
 public:
  ChosenDownloads(WebKitWebView* view, const shell::ShellTexts& texts);
  ~ChosenDownloads();
  ChosenDownloads(const ChosenDownloads&) = delete;
  ChosenDownloads& operator=(const ChosenDownloads&) = delete;

 private:
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  gpointer data);
  static void on_save(GSimpleAction*, GVariant* uri, gpointer data);

  WebKitWebView* view_;
  const shell::ShellTexts& texts_;
  GObjectPtr<GSimpleAction> save_;
  SignalConnection menu_;
};

// Asks the user where `download` goes, with a save dialog (the desktop
// portal's where there is one) that starts in the download folder with
// `suggested_name`; cancels the download when the user does.
void ask_destination(WebKitDownload* download, const std::string& suggested_name, const shell::ShellTexts& texts);

}  // namespace mirvo::gtk
