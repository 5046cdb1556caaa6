/* The bare engine for the bench: one GTK window holding one WebKitGTK web
 * view, nothing else. Closing the window hides it, as a tray program does.
 *   bare_web_view URL [never|on-demand|always]   (hardware acceleration)
 * The stand-in's self-signed certificate is accepted. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static WebKitHardwareAccelerationPolicy policy_named(const char* name) {
  if (name && strcmp(name, "never") == 0) return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  if (name && strcmp(name, "always") == 0) return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    g_printerr("usage: %s URL [never|on-demand|always]\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_IGNORE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, policy_named(argc > 2 ? argv[2] : NULL));
  GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
