#include "shell/gtk/tray/notifier_item.hpp"

#include <string_view>
#include <utility>

#include "shell/gtk/tray/dbus_menu.hpp"

namespace mirvo::gtk::tray {
namespace {

constexpr const char* introspection_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="Activate">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="Scroll">
      <arg type="i" name="delta" direction="in"/>
      <arg type="s" name="orientation" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg type="s" name="status"/>
    </signal>
  </interface>
</node>)xml";

GVariant* pixmap_array(const std::vector<ArgbPixmap>& pixmaps) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const ArgbPixmap& pixmap : pixmaps) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(),
                                                pixmap.argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
  }
  return g_variant_builder_end(&builder);
}

GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

NotifierItem::NotifierItem(ItemDescription description, std::function<void()> activate)
    : description_(std::move(description)), activate_(std::move(activate)) {}

shell::Result<std::unique_ptr<NotifierItem>> NotifierItem::export_on(GDBusConnection* connection,
                                                                     ItemDescription description,
                                                                     std::function<void()> activate) {
  std::unique_ptr<NotifierItem> item(new NotifierItem(std::move(description), std::move(activate)));
  static const GDBusInterfaceVTable vtable{&NotifierItem::on_method_call,
                                           &NotifierItem::on_get_property, nullptr, {}};
  auto object = ExportedObject::create(connection, item_path, introspection_xml, vtable, item.get());
  if (!object) return std::unexpected(object.error());
  item->object_ = std::move(*object);
  item->connection_ = connection;
  return item;
}

void NotifierItem::set_pixmaps(std::vector<ArgbPixmap> pixmaps) {
  description_.pixmaps = std::move(pixmaps);
  emit("NewIcon");
}

void NotifierItem::set_tooltip(std::string tooltip) {
  description_.tooltip = std::move(tooltip);
  emit("NewToolTip");
}

void NotifierItem::emit(const char* signal) {
  g_dbus_connection_emit_signal(connection_, nullptr, item_path, "org.kde.StatusNotifierItem", signal, nullptr,
                                nullptr);
}

void NotifierItem::on_method_call(GDBusConnection*, const char*, const char*, const char*,
                                  const char* method, GVariant*, GDBusMethodInvocation* invocation,
                                  void* self) {
  // The handler may destroy the tray and this item with it: answer first.
  std::function<void()> activate;
  if (std::string_view(method) == "Activate") activate = static_cast<NotifierItem*>(self)->activate_;
  // The host opens the menu itself from the Menu property (ItemIsMenu is
  // false), so a secondary click, a context-menu request or a scroll has
  // nothing left to do here.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (activate) activate();
}

GVariant* NotifierItem::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                        const char* property, GError** error, void* self) {
  GVariant* value = static_cast<const NotifierItem*>(self)->property(property);
  if (value == nullptr)
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return value;
}

GVariant* NotifierItem::property(std::string_view name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(description_.id.c_str());
  if (name == "Title") return g_variant_new_string(description_.title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmap_array(description_.pixmaps);
  if (name == "ToolTip") {
    const std::string& tooltip = description_.tooltip.empty() ? description_.title : description_.tooltip;
    return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip.c_str(), "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(menu_path);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
  // The image travels as pixmaps only; no themed names are used.
  if (name == "IconName" || name == "IconThemePath" || name == "OverlayIconName" ||
      name == "AttentionIconName" || name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  return nullptr;
}

}  // namespace mirvo::gtk::tray
