/* The bare engine for the bench: one GTK window holding one WebKitGTK web
 * view with the engine's defaults, nothing else. The bench runs it with
 * WEBKIT_DISABLE_COMPOSITING_MODE=1, so that Mirvo's ratio to it is what the
 * shell costs. Closing the window hides it, as a tray program does.
 *   bare_web_view URL
 * The default web context keeps its data under $XDG_DATA_HOME and
 * $XDG_CACHE_HOME, like any program; the stand-in's self-signed certificate
 * is accepted. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                    WEBKIT_TLS_ERRORS_POLICY_IGNORE);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800); /* Mirvo's first window */
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
