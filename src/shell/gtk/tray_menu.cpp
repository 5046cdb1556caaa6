/*
 * Keeps a check item's mark in its spec and forwards it to an attached tray; plain items refuse.
 */
#include "shell/gtk/tray_menu.hpp"

namespace mirvo::gtk {

shell::Result<> TrayMenuItem::set_checked(bool checked) {
  if (!spec_.checked) return std::unexpected(shell::Error{"menu item " + spec_.id + " is not a check item"});
  spec_.checked = checked;
  if (tray_) tray_->set_checked(spec_.id, checked);
  return {};
}

}  // namespace mirvo::gtk
