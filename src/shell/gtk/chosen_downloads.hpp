// "Save image as…" and "Download linked file" from the context menu. The
// engine's own entries start a download that names no starter (its request
// carries no Referer), which the download rule refuses. Here the entries are
// the shell's: each choice is reported to the program's rule as the user's
// consent to that one address, and a save dialog asks where the file goes.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

// Replaces the context menu's download entries of `view` with entries in the
// words of `texts`, whose choices go to `downloads`; all must outlive this.
class ChosenDownloads {
 public:
  ChosenDownloads(WebKitWebView* view, const shell::ShellTexts& texts, const shell::PageDownloads& downloads);
  ~ChosenDownloads();
  ChosenDownloads(const ChosenDownloads&) = delete;
  ChosenDownloads& operator=(const ChosenDownloads&) = delete;

 private:
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  gpointer data);
  static void on_save(GSimpleAction*, GVariant* uri, gpointer data);

  WebKitWebView* view_;
  const shell::ShellTexts& texts_;
  const shell::PageDownloads& downloads_;
  GObjectPtr<GSimpleAction> save_;
  SignalConnection menu_;
};

// Asks the user where `download` goes, with a save dialog (the desktop
// portal's where there is one) that starts in the download folder with
// `suggested_name`; cancels the download when the user does.
void ask_destination(WebKitDownload* download, const std::string& suggested_name, const shell::ShellTexts& texts);

}  // namespace mirvo::gtk
