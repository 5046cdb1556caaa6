// Menu items and menus of the shell API, carried out by the StatusNotifier
// tray: an item keeps its spec until the tray exists, then forwards its check
// mark to it.
#pragma once

#include <memory>
#include <vector>

#include "shell/gtk/tray/status_notifier.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class TrayMenuItem final : public shell::MenuItem {
 public:
  explicit TrayMenuItem(shell::MenuItemSpec spec) : spec_(std::move(spec)) {}

  const std::string& id() const override { return spec_.id; }
  [[nodiscard]] shell::Result<> set_checked(bool checked) override;

  TrayMenuEntry entry() const { return {spec_.id, spec_.text, spec_.enabled, spec_.checked}; }
  void attach(StatusNotifierTray* tray) { tray_ = tray; }

 private:
  shell::MenuItemSpec spec_;
  StatusNotifierTray* tray_ = nullptr;
};

class TrayMenu final : public shell::Menu {
 public:
  explicit TrayMenu(std::vector<std::shared_ptr<TrayMenuItem>> items) : items_(std::move(items)) {}
  const std::vector<std::shared_ptr<TrayMenuItem>>& items() const { return items_; }

 private:
  std::vector<std::shared_ptr<TrayMenuItem>> items_;
};

}  // namespace mirvo::gtk
