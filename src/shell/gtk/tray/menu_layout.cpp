#include "shell/gtk/tray/menu_layout.hpp"

#include <algorithm>
#include <cstddef>

#include "shell/gtk/glib_ptr.hpp"

namespace mirvo::gtk::tray {
namespace {

bool wanted(PropertyFilter filter, std::string_view name) {
  return filter.empty() || std::ranges::find(filter, name) != filter.end();
}

void add(GVariantBuilder& builder, PropertyFilter filter, const char* name, GVariant* value) {
  if (wanted(filter, name)) {
    g_variant_builder_add(&builder, "{sv}", name, value);
  } else {
    // The value arrives floating; owning it once frees it.
    own_variant(value);
  }
}

GVariant* root_properties(PropertyFilter filter) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  add(builder, filter, "children-display", g_variant_new_string("submenu"));
  return g_variant_builder_end(&builder);
}

GVariant* entry_properties(const TrayMenuEntry& entry, PropertyFilter filter) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  add(builder, filter, "label", g_variant_new_string(menu_label(entry.label).c_str()));
  add(builder, filter, "enabled", g_variant_new_boolean(entry.enabled));
  add(builder, filter, "visible", g_variant_new_boolean(true));
  if (entry.checked) {
    add(builder, filter, "toggle-type", g_variant_new_string("checkmark"));
    add(builder, filter, "toggle-state", g_variant_new_int32(*entry.checked ? 1 : 0));
  }
  return g_variant_builder_end(&builder);
}

bool known(std::span<const TrayMenuEntry> entries, int id) {
  return id >= 0 && std::size_t(id) <= entries.size();
}

}  // namespace

std::string menu_label(std::string_view text) {
  std::string label;
  label.reserve(text.size());
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

GVariant* item_properties(std::span<const TrayMenuEntry> entries, int id, PropertyFilter filter) {
  if (!known(entries, id)) return nullptr;
  return id == 0 ? root_properties(filter) : entry_properties(entries[std::size_t(id) - 1], filter);
}

GVariant* layout_node(std::span<const TrayMenuEntry> entries, int id, int depth, PropertyFilter filter) {
  if (!known(entries, id)) return nullptr;
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  // Entries have no children of their own; only the root has any.
  if (id == 0 && depth != 0) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      g_variant_builder_add(&children, "v",
                            layout_node(entries, int(i) + 1, depth < 0 ? depth : depth - 1, filter));
    }
  }
  return g_variant_new("(i@a{sv}@av)", id, item_properties(entries, id, filter),
                       g_variant_builder_end(&children));
}

}  // namespace mirvo::gtk::tray
