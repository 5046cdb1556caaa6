// Popup menus and their items. Each item gets a command id when it is created
// (1, 2, 3, ... in creation order); WM_COMMAND carries that id back.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "shell/shell.hpp"
#include "shell/win32/handles.hpp"

namespace mirvo::win32 {

class Win32MenuItem final : public shell::MenuItem {
 public:
  Win32MenuItem(shell::MenuItemSpec spec, UINT command);

  const std::string& id() const override { return spec_.id; }
  [[nodiscard]] shell::Result<> set_checked(bool checked) override;

  const shell::MenuItemSpec& spec() const { return spec_; }
  UINT command() const { return command_; }
  void attach(HMENU menu) { menus_.push_back(menu); }
  void detach(HMENU menu);

 private:
  shell::MenuItemSpec spec_;
  UINT command_;
  std::vector<HMENU> menus_;  // the menus that show this item
};

class Win32Menu final : public shell::Menu {
 public:
  [[nodiscard]] static shell::Result<std::shared_ptr<Win32Menu>> create(std::vector<std::shared_ptr<Win32MenuItem>> items);
  ~Win32Menu() override;

  HMENU handle() const { return menu_.get(); }
  // The item with this command id, if the menu holds it.
  Win32MenuItem* item_for(UINT command) const;

 private:
  Win32Menu(UniqueHmenu menu, std::vector<std::shared_ptr<Win32MenuItem>> items);

  UniqueHmenu menu_;
  std::vector<std::shared_ptr<Win32MenuItem>> items_;
};

}  // namespace mirvo::win32
