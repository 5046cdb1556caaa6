// Runs one web view made by the shell's create_web_view in a window of its
// own, for input that only the view's signal handlers see. With developer
// extras switched on behind the shell's back, the engine offers "Inspect
// Element"; on every context menu the probe prints what the engine offered
// (before any handler) and what is left after the shell's handlers:
//   ready WINDOW-ID
//   offered copy,inspect-element,...
//   shown copy,...
//
// Given an https address and the certificate of the stand-in serving it, the
// probe loads that page instead. "without-file-guard" then removes the shell's
// own drag handlers, leaving the engine's: the plain web view that the guard
// is measured against.
//   web_view_probe [URL CERTIFICATE-FILE [without-file-guard]]
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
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

// The engine follows drags through handlers of its own on the same widget
// signals, connected with its drop target as their data; the shell's guard
// handlers carry no data.
void remove_file_guard(WebKitWebView* view) {
  for (const char* name : {"drag-motion", "drag-drop"})
    g_signal_handlers_disconnect_matched(view, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                         g_signal_lookup(name, GTK_TYPE_WIDGET), 0, nullptr, nullptr, nullptr);
}

bool trust(WebKitWebContext* context, const char* url, const char* pem_file) {
  mirvo::gtk::ErrorSlot error;
  mirvo::gtk::GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(pem_file, error.out()));
  auto parsed = mirvo::url::parse(url);
  if (!certificate || !parsed || !parsed->host) {
    std::fprintf(stderr, "cannot trust %s for %s\n", pem_file, url);
    return false;
  }
  webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), parsed->host->c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* page = argc >= 3 ? argv[1] : nullptr;
  mirvo::gtk::GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
  if (page && !trust(context.get(), page, argv[2])) return 2;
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
  if (argc >= 4 && std::strcmp(argv[3], "without-file-guard") == 0) remove_file_guard(view);
  if (page)
    webkit_web_view_load_uri(view, page);
  else
    webkit_web_view_load_html(view, selected_text_page, "https://localhost/");
  gtk_main();
}
