/*
 * Builds Win32 popup menus from shared items, each carrying its spec and a command id.
 * Win32Menu::create inserts the items in order, then records its menu handle in each item;
 * set_checked updates the spec and every recorded menu. A menu's destructor removes its handle
 * again, so an item shared by several menus touches only menus that still exist.
 */
#include "shell/win32/menu_win32.hpp"

#include <algorithm>

#include "shell/win32/text.hpp"

namespace mirvo::win32 {

Win32MenuItem::Win32MenuItem(shell::MenuItemSpec spec, UINT command) : spec_(std::move(spec)), command_(command) {}

shell::Result<> Win32MenuItem::set_checked(bool checked) {
  // The spec is set first, so a menu created later starts in this state. At a failing menu the
  // loop stops, and the remaining menus keep the old mark.
  spec_.checked = checked;
  for (HMENU menu : menus_) {
    if (CheckMenuItem(menu, command_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)) == static_cast<DWORD>(-1)) {
      return std::unexpected(shell::Error{"menu item '" + spec_.id + "' is missing from its menu"});
    }
  }
  return {};
}

void Win32MenuItem::detach(HMENU menu) { std::erase(menus_, menu); }

shell::Result<std::shared_ptr<Win32Menu>> Win32Menu::create(std::vector<std::shared_ptr<Win32MenuItem>> items) {
  UniqueHmenu menu(CreatePopupMenu());
  if (!menu) return std::unexpected(shell::Error{os_error_text(GetLastError())});
  UINT position = 0;
  for (const auto& item : items) {
    const shell::MenuItemSpec& spec = item->spec();
    std::wstring text = to_utf16(spec.text);
    // The tab right-aligns the accelerator: "Quit" with "Ctrl+Q" becomes "Quit\tCtrl+Q".
    if (spec.accelerator) text += L"\t" + to_utf16(*spec.accelerator);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
    info.fType = MFT_STRING;
    info.fState = (spec.enabled ? MFS_ENABLED : MFS_DISABLED) | (spec.checked.value_or(false) ? MFS_CHECKED : 0);
    info.wID = item->command();
    info.dwTypeData = text.data();
    if (!InsertMenuItemW(menu.get(), position++, TRUE, &info)) {
      return std::unexpected(shell::Error{os_error_text(GetLastError())});
    }
  }
  // Items are attached only once every insert has succeeded, so a failed menu leaves no handle in
  // any item.
  for (const auto& item : items) item->attach(menu.get());
  return std::shared_ptr<Win32Menu>(new Win32Menu(std::move(menu), std::move(items)));
}

Win32Menu::Win32Menu(UniqueHmenu menu, std::vector<std::shared_ptr<Win32MenuItem>> items)
    : menu_(std::move(menu)), items_(std::move(items)) {}

Win32Menu::~Win32Menu() {
  for (const auto& item : items_) item->detach(menu_.get());
}

Win32MenuItem* Win32Menu::item_for(UINT command) const {
  auto found = std::find_if(items_.begin(), items_.end(), [command](const auto& i) { return i->command() == command; });
  return found == items_.end() ? nullptr : found->get();
}

}  // namespace mirvo::win32
