// The tray icon on Linux desktops: a StatusNotifierItem with a
// com.canonical.dbusmenu menu on the session bus, registered with the
// desktop's StatusNotifierWatcher.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo::gtk {

struct TrayMenuEntry {
  std::string id;
  std::string label;
  bool enabled = true;
  std::optional<bool> checked;  // a check item when set
};

// Both run on the thread of the default main context, after the bus call that
// caused them has been answered, so they may destroy the tray.
struct TrayCallbacks {
  std::function<void()> activate;                           // primary click on the item
  std::function<void(const std::string& id)> menu_clicked;  // an entry was chosen
  // A watcher took the item (true) or none is there to show it (false).
  std::function<void(bool placed)> placed;
};

class StatusNotifierTray {
 public:
  virtual ~StatusNotifierTray() = default;  // unregisters, removes the item from the bus

  // Sets a check entry's mark, updates the layout and tells the menu's host.
  // Ids of unknown or plain entries are ignored.
  virtual void set_checked(std::string_view id, bool checked) = 0;

  // Draws the badge on the icon (or takes it off), puts its description in
  // the tooltip and sends the count to docks for the launcher of
  // `desktop_id` ("ru.tovrel.mirvo.desktop").
  virtual void show_badge(const shell::UnreadBadge& badge, std::string_view desktop_id) = 0;

  // id: the item's Id property ("mirvo"); title: its Title and tooltip title
  // ("Mirvo"), also the prefix of the lines written to standard error.
  // Fails only for an icon whose pixel buffer does not match its size. Without
  // a session bus the tray does nothing visible and the program runs on.
  [[nodiscard]] static shell::Result<std::unique_ptr<StatusNotifierTray>> create(
      std::string id, std::string title, const std::optional<shell::RgbaImage>& icon,
      std::vector<TrayMenuEntry> entries, TrayCallbacks callbacks);
};

}  // namespace mirvo::gtk
