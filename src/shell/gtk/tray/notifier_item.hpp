// The tray icon itself, exported at /StatusNotifierItem as
// org.kde.StatusNotifierItem: what the host draws, and the clicks it reports.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/tray/bus_handles.hpp"
#include "shell/gtk/tray/icon_pixmap.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk::tray {

inline constexpr const char* item_path = "/StatusNotifierItem";

struct ItemDescription {
  std::string id;
  std::string title;
  std::vector<ArgbPixmap> pixmaps;  // none: the item has no image
  std::string tooltip;              // the tooltip's title; empty: the item's title
};

class NotifierItem {
 public:
  [[nodiscard]] static shell::Result<std::unique_ptr<NotifierItem>> export_on(GDBusConnection* connection,
                                                               ItemDescription description,
                                                               std::function<void()> activate);
  NotifierItem(const NotifierItem&) = delete;
  NotifierItem& operator=(const NotifierItem&) = delete;

  // Replace the image or the tooltip and tell the host to read it again.
  void set_pixmaps(std::vector<ArgbPixmap> pixmaps);
  void set_tooltip(std::string tooltip);

 private:
  NotifierItem(ItemDescription description, std::function<void()> activate);

  static void on_method_call(GDBusConnection* connection, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, void* self);
  static GVariant* on_get_property(GDBusConnection* connection, const char* sender, const char* path,
                                   const char* interface, const char* property, GError** error,
                                   void* self);
  GVariant* property(std::string_view name) const;
  void emit(const char* signal);

  ItemDescription description_;
  std::function<void()> activate_;
  GDBusConnection* connection_ = nullptr;  // outlived by the connection's owner
  // Last, so that the object leaves the bus before the rest goes away.
  ExportedObject object_;
};

}  // namespace mirvo::gtk::tray
