// The tray menu exported at /MenuBar as com.canonical.dbusmenu. The desktop's
// tray host reads the layout from it, draws the menu itself and reports the
// user's choice back with Event.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/tray/bus_handles.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/tray/status_notifier.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk::tray {

inline constexpr const char* menu_path = "/MenuBar";

class DbusMenu {
 public:
  using ClickHandler = std::function<void(const std::string& id)>;

  [[nodiscard]] static shell::Result<std::unique_ptr<DbusMenu>> export_on(GDBusConnection* connection,
                                                           std::vector<TrayMenuEntry> entries,
                                                           ClickHandler clicked);
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  void set_checked(std::string_view id, bool checked);

 private:
  DbusMenu(GDBusConnection* connection, std::vector<TrayMenuEntry> entries, ClickHandler clicked);

  static void on_method_call(GDBusConnection* connection, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, void* self);
  static GVariant* on_get_property(GDBusConnection* connection, const char* sender, const char* path,
                                   const char* interface, const char* property, GError** error,
                                   void* self);

  void get_layout(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void get_group_properties(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void get_property(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void event(GVariant* parameters, GDBusMethodInvocation* invocation);
  void event_group(GVariant* parameters, GDBusMethodInvocation* invocation);
  void about_to_show_group(GVariant* parameters, GDBusMethodInvocation* invocation) const;

  bool has_item(int id) const;
  // The entry id that a "clicked" event on item `id` chooses, or "" for none.
  std::string clicked_entry(int id, std::string_view event_id) const;
  void emit(const char* signal, GVariant* parameters);

  GObjectPtr<GDBusConnection> connection_;
  std::vector<TrayMenuEntry> entries_;
  ClickHandler clicked_;
  std::uint32_t revision_ = 1;
  // Last, so that the object leaves the bus before the rest goes away.
  ExportedObject object_;
};

}  // namespace mirvo::gtk::tray
