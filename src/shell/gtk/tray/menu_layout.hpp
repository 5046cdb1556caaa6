// The tray menu as com.canonical.dbusmenu describes it: item 0 is the root,
// entry i of the list is item i + 1, all of them children of the root.
#pragma once

#include <gio/gio.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/tray/status_notifier.hpp"

namespace mirvo::gtk::tray {

// Property names asked for by a caller; an empty list means every property.
using PropertyFilter = std::span<const std::string>;

// dbusmenu labels mark mnemonics with "_"; a literal underscore is doubled.
std::string menu_label(std::string_view text);

// The properties (a{sv}) of item `id`, floating; nullptr when there is no such item.
GVariant* item_properties(std::span<const TrayMenuEntry> entries, int id, PropertyFilter filter);

// The node (ia{sv}av) of item `id` with its children down to `depth` levels
// (-1: all), floating; nullptr when there is no such item.
GVariant* layout_node(std::span<const TrayMenuEntry> entries, int id, int depth, PropertyFilter filter);

}  // namespace mirvo::gtk::tray
