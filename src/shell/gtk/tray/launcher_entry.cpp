#include "shell/gtk/tray/launcher_entry.hpp"

#include <cstdint>

namespace mirvo::gtk::tray {

std::string launcher_uri(std::string_view desktop_id) { return "application://" + std::string(desktop_id); }

void emit_launcher_count(GDBusConnection* connection, std::string_view desktop_id, const shell::UnreadBadge& badge) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  const bool numbered = badge.shown && badge.count > 0;
  g_variant_builder_add(&properties, "{sv}", "count",
                        g_variant_new_int64(numbered ? std::int64_t(std::min<std::uint64_t>(badge.count, INT64_MAX)) : 0));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(numbered));
  // A badge without a number asks for attention instead.
  g_variant_builder_add(&properties, "{sv}", "urgent", g_variant_new_boolean(badge.shown && !numbered));
  const std::string uri = launcher_uri(desktop_id);
  g_dbus_connection_emit_signal(connection, nullptr, launcher_entry_path, "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
}

}  // namespace mirvo::gtk::tray
