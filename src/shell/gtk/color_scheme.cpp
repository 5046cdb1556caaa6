/*
 * Works out whether GTK should prefer its dark theme and sets gtk-application-prefer-dark-theme to
 * match. The GTK theme decides from the start; meanwhile an asynchronous D-Bus chain (proxy, then
 * Read, then SettingChanged signals) supplies the settings portal's color scheme. Once a portal
 * value has arrived it takes precedence over the theme. Every change, whether from the portal or
 * from the theme name, goes through apply(), which sets the property only when the result differs.
 * The shared cancellable lets the destructor stop callbacks that are still pending.
 */
#include "shell/gtk/color_scheme.hpp"

#include <gtk/gtk.h>

#include <string>

namespace mirvo::gtk {
namespace {

constexpr char appearance[] = "org.freedesktop.appearance";
constexpr char color_scheme_key[] = "color-scheme";

// Examples: "Adwaita-dark" and "Adwaita:dark" both count as dark, while "Adwaita" and
// "Dark-Adwaita" do not.
bool ends_with_dark(std::string_view theme) {
  constexpr std::string_view suffixes[] = {"-dark", ":dark", "-Dark"};
  for (auto suffix : suffixes)
    if (theme.size() >= suffix.size() && theme.substr(theme.size() - suffix.size()) == suffix) return true;
  return false;
}

}  // namespace

// A portal value of dark or light settles the answer. With no_preference, or with no portal value
// at all, the theme decides: for example, no_preference with "Adwaita-dark" gives true.
bool prefers_dark(std::optional<PortalScheme> portal, std::string_view theme_name, bool theme_prefers_dark) {
  if (portal == PortalScheme::dark) return true;
  if (portal == PortalScheme::light) return false;
  return theme_prefers_dark || ends_with_dark(theme_name);
}

ColorSchemeFollower::ColorSchemeFollower() : cancellable_(g_cancellable_new()) {
  GtkSettings* settings = gtk_settings_get_default();
  // Without default settings nothing is connected and the portal is never asked.
  if (!settings) return;
  gboolean prefer_dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  // The theme's own preference is read before apply() first sets the property, since after that
  // the property holds this class's value rather than the theme's.
  initial_prefer_dark_ = prefer_dark;
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(&ColorSchemeFollower::on_theme), this);
  apply();
  // Asynchronous, so that a missing or slow portal never delays the window.
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                           "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.Settings", cancellable_.get(), &ColorSchemeFollower::on_proxy, this);
}

ColorSchemeFollower::~ColorSchemeFollower() {
  // Cancelling makes any pending finish call fail, so on_proxy and on_read return before they use
  // the freed pointer.
  g_cancellable_cancel(cancellable_.get());
  if (portal_) g_signal_handlers_disconnect_by_data(portal_.get(), this);
  if (GtkSettings* settings = gtk_settings_get_default()) g_signal_handlers_disconnect_by_data(settings, this);
}

void ColorSchemeFollower::on_proxy(GObject*, GAsyncResult* result, gpointer data) {
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (!proxy) return;  // cancelled (data is gone) or no session bus
  auto* self = static_cast<ColorSchemeFollower*>(data);
  self->portal_ = adopt(proxy);
  g_signal_connect(proxy, "g-signal", G_CALLBACK(&ColorSchemeFollower::on_signal), self);
  g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", appearance, color_scheme_key), G_DBUS_CALL_FLAGS_NONE, -1,
                    self->cancellable_.get(), &ColorSchemeFollower::on_read, self);
}

void ColorSchemeFollower::on_read(GObject* source, GAsyncResult* result, gpointer data) {
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
  if (!reply) return;  // no portal on this bus: the theme decides
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  static_cast<ColorSchemeFollower*>(data)->take_portal_value(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void ColorSchemeFollower::on_signal(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer data) {
  if (g_strcmp0(signal, "SettingChanged") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* name_space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The "&s" formats borrow strings from parameters; only the boxed value needs a reference of its
  // own released.
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_strcmp0(name_space, appearance) == 0 && g_strcmp0(key, color_scheme_key) == 0)
    static_cast<ColorSchemeFollower*>(data)->take_portal_value(value);
  g_variant_unref(value);
}

void ColorSchemeFollower::take_portal_value(GVariant* value) {
  // The portal's Read wraps the value in one more variant on some versions.
  GVariant* inner = g_variant_ref(value);
  // Any number of variant layers is removed, for example <<uint32 1>> becomes 1.
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  bool is_scheme = g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32);
  guint32 scheme = is_scheme ? g_variant_get_uint32(inner) : 0;
  g_variant_unref(inner);
  // A value that is not a uint32 leaves the earlier portal scheme in place.
  if (!is_scheme) return;
  // Numbers above 2 count as no_preference, so the theme decides; for example, 1 becomes dark.
  portal_scheme_ = scheme <= 2 ? static_cast<PortalScheme>(scheme) : PortalScheme::no_preference;
  apply();
}

void ColorSchemeFollower::on_theme(GObject*, GParamSpec*, gpointer data) { static_cast<ColorSchemeFollower*>(data)->apply(); }

void ColorSchemeFollower::apply() {
  GtkSettings* settings = gtk_settings_get_default();
  // applying_ stops apply() from running again while it is inside its own g_object_set.
  if (!settings || applying_) return;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-theme-name", &theme, nullptr);
  bool dark = prefers_dark(portal_scheme_, theme ? theme : "", initial_prefer_dark_);
  g_free(theme);
  // Every set of this property makes GTK parse its whole theme again, which
  // at start-up costs tens of milliseconds before the page can be requested:
  // set it only when the preference changes.
  gboolean current = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
  if (static_cast<bool>(current) == dark) return;
  applying_ = true;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
  applying_ = false;
}

}  // namespace mirvo::gtk
