// Runs one web view made by the shell's create_web_view in a window of its
// own, for input that only the view's signal handlers see. With developer
// extras switched on behind the shell's back, the engine offers "Inspect
// Element"; on every context menu the probe prints what the engine offered
// (before any handler) and what is left after the shell's handlers:
//   ready WINDOW-ID
//   offered copy,inspect-element,...
//   shown copy,...
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/web_view.hpp"

namespace {

// Selected text, so that the menu carries the engine's copy entry.
constexpr const char* selected_text_page =
    "<!doctype html><body><p id=t>Selected words</p>"
    "<script>getSelection().selectAllChildren(document.getElementById('t'))</script></body>";

std::string describe(WebKitContextMenu* menu) {
  std::string text;
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto action = webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(item->data));
    if (!text.empty()) text += ',';
    switch (action) {
      case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: text += "inspect-element"; break;
      case WEBKIT_CONTEXT_MENU_ACTION_COPY: text += "copy"; break;
      default: text += "action-" + std::to_string(action);
    }
  }
  return text;
}

gboolean print_offered(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  auto* menu = WEBKIT_CONTEXT_MENU(g_value_get_object(&params[1]));
  std::printf("offered %s\n", describe(menu).c_str());
  std::fflush(stdout);
  return TRUE;
}

// Connected after the shell's handler; the menu is not popped up, so no grab
// is left behind for the next click.
gboolean print_shown(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  std::printf("shown %s\n", describe(menu).c_str());
  std::fflush(stdout);
  return TRUE;
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  std::printf("ready %lu\n", GDK_WINDOW_XID(gtk_widget_get_window(window)));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  mirvo::gtk::GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
  mirvo::shell::WebViewSettings settings;  // the program's: no developer tools, no zoom
  mirvo::gtk::WebViewHooks hooks;
  WebKitWebView* view = mirvo::gtk::create_web_view(context.get(), {}, settings, &hooks);
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);

  g_signal_add_emission_hook(g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW), 0, print_offered, nullptr,
                             nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(print_shown), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "web view probe");
  gtk_window_set_default_size(GTK_WINDOW(window), 600, 400);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, selected_text_page, "https://localhost/");
  gtk_main();
}
