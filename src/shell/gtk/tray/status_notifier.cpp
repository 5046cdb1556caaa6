#include "shell/gtk/tray/status_notifier.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "shell/gtk/tray/badge_icon.hpp"
#include "shell/gtk/tray/bus_handles.hpp"
#include "shell/gtk/tray/dbus_menu.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/tray/icon_pixmap.hpp"
#include "shell/gtk/tray/launcher_entry.hpp"
#include "shell/gtk/tray/notifier_item.hpp"
#include "shell/gtk/tray/watcher_registration.hpp"

namespace mirvo::gtk {
namespace {

using namespace tray;

class BusTray final : public StatusNotifierTray {
 public:
  BusTray(std::vector<ArgbPixmap> plain_icon, BusConnection bus, std::unique_ptr<DbusMenu> menu,
          std::unique_ptr<NotifierItem> item, OwnedName name, std::unique_ptr<WatcherRegistration> registration)
      : plain_icon_(std::move(plain_icon)),
        bus_(std::move(bus)),
        menu_(std::move(menu)),
        item_(std::move(item)),
        name_(std::move(name)),
        registration_(std::move(registration)) {}

  void set_checked(std::string_view id, bool checked) override { menu_->set_checked(id, checked); }

  void show_badge(const shell::UnreadBadge& badge, std::string_view desktop_id) override {
    item_->set_pixmaps(badge.shown ? with_badge(plain_icon_, badge.label) : plain_icon_);
    item_->set_tooltip(badge.description);
    emit_launcher_count(bus_.get(), desktop_id, badge);
  }

 private:
  std::vector<ArgbPixmap> plain_icon_;
  // Destroyed in reverse: the watch stops, the name is released (which tells
  // the watcher the item is gone), both objects leave the bus, and last the
  // connection lets go once everything queued has been sent.
  BusConnection bus_;
  std::unique_ptr<DbusMenu> menu_;
  std::unique_ptr<NotifierItem> item_;
  OwnedName name_;
  std::unique_ptr<WatcherRegistration> registration_;
};

// Stands in when there is no session bus: the program runs without a tray icon.
// Without a bus no watcher will ever hold the item: the program hears so
// from the event loop, as it would from a bus without a watcher.
class AbsentTray final : public StatusNotifierTray {
 public:
  explicit AbsentTray(std::function<void(bool)> placed) : placed_(std::move(placed)) {
    if (placed_) told_ = SourceId(g_idle_add(&AbsentTray::tell, this));
  }
  void set_checked(std::string_view, bool) override {}
  void show_badge(const shell::UnreadBadge&, std::string_view) override {}

 private:
  static gboolean tell(gpointer data) {
    auto* self = static_cast<AbsentTray*>(data);
    self->told_.forget();
    self->placed_(false);
    return G_SOURCE_REMOVE;
  }

  std::function<void(bool)> placed_;
  SourceId told_;
};

std::string item_bus_name() {
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
}

}  // namespace

shell::Result<std::unique_ptr<StatusNotifierTray>> StatusNotifierTray::create(
    std::string id, std::string title, const std::optional<shell::RgbaImage>& icon,
    std::vector<TrayMenuEntry> entries, TrayCallbacks callbacks) {
  ItemDescription description{std::move(id), title, {}, {}};
  if (icon) {
    auto pixmaps = icon_pixmaps(*icon);
    if (!pixmaps) return std::unexpected(pixmaps.error());
    description.pixmaps = std::move(*pixmaps);
  }

  GError* error = nullptr;
  BusConnection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus.get()) {
    GErrorPtr owned_error(error);
    std::fprintf(stderr, "%s: no D-Bus session bus (%s); running without a tray icon\n", title.c_str(),
                 owned_error ? owned_error->message : "unknown error");
    return std::make_unique<AbsentTray>(std::move(callbacks.placed));
  }

  auto menu = DbusMenu::export_on(bus.get(), std::move(entries), std::move(callbacks.menu_clicked));
  if (!menu) return std::unexpected(menu.error());
  std::vector<ArgbPixmap> plain_icon = description.pixmaps;
  auto item = NotifierItem::export_on(bus.get(), std::move(description), std::move(callbacks.activate));
  if (!item) return std::unexpected(item.error());
  // The objects are on the bus before the name: whoever sees the name can
  // read the item at once.
  auto name = OwnedName::request(bus.get(), item_bus_name());
  if (!name) return std::unexpected(name.error());
  auto registration = std::make_unique<WatcherRegistration>(bus.get(), name->name(), std::move(title),
                                                            std::move(callbacks.placed));
  return std::make_unique<BusTray>(std::move(plain_icon), std::move(bus), std::move(*menu), std::move(*item), std::move(*name),
                                   std::move(registration));
}

}  // namespace mirvo::gtk
