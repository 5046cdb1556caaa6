// Keeps GTK's prefer-dark setting, which WebKitGTK hands to pages as
// prefers-color-scheme, in line with the desktop's light/dark choice: the
// settings portal's org.freedesktop.appearance color-scheme when a portal
// answers, the GTK theme's name otherwise.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string_view>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk {

enum class PortalScheme { no_preference = 0, dark = 1, light = 2 };

// The dark preference from the portal's value and the GTK theme.
bool prefers_dark(std::optional<PortalScheme> portal, std::string_view theme_name, bool theme_prefers_dark);

class ColorSchemeFollower {
 public:
  ColorSchemeFollower();
  ~ColorSchemeFollower();
  ColorSchemeFollower(const ColorSchemeFollower&) = delete;
  ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

 private:
  static void on_proxy(GObject*, GAsyncResult* result, gpointer data);
  static void on_read(GObject* source, GAsyncResult* result, gpointer data);
  static void on_signal(GDBusProxy*, gchar* sender, gchar* signal, GVariant* parameters, gpointer data);
  static void on_theme(GObject*, GParamSpec*, gpointer data);
  void take_portal_value(GVariant* value);
  void apply();

  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusProxy> portal_;
  std::optional<PortalScheme> portal_scheme_;
  bool initial_prefer_dark_ = false;
  bool applying_ = false;
};

}  // namespace mirvo::gtk
