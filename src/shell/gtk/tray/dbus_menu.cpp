/*
 * Serves a fixed list of tray menu entries over the com.canonical.dbusmenu interface at menu_path.
 * Entry i of the list is menu item i+1, and item 0 is the root. Layouts and property maps come
 * from layout_node and item_properties, given the entry list and an id. on_method_call sends each
 * incoming call to a member that answers the invocation, and clicks reach the ClickHandler only
 * after that answer has gone out. set_checked is the one change after export: it bumps revision_
 * and emits signals so that hosts read the item again.
 */
#include "shell/gtk/tray/dbus_menu.hpp"

#include <cstddef>
#include <utility>

#include "shell/gtk/tray/menu_layout.hpp"

namespace mirvo::gtk::tray {
namespace {

constexpr const char* interface_name = "com.canonical.dbusmenu";

// Parsed by ExportedObject::create, which registers only the first interface, so this holds
// exactly one.
constexpr const char* introspection_xml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

// The &s pointers borrow from the array, so each string is copied before the array is released.
std::vector<std::string> strings_of(GVariant* array) {
  std::vector<std::string> strings;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  const char* text = nullptr;
  while (g_variant_iter_next(&iter, "&s", &text)) strings.emplace_back(text);
  return strings;
}

std::vector<int> ints_of(GVariant* array) {
  std::vector<int> ints;
  GVariantIter iter;
  g_variant_iter_init(&iter, array);
  gint32 value = 0;
  while (g_variant_iter_next(&iter, "i", &value)) ints.push_back(value);
  return ints;
}

// The builder's result is floating, so an enclosing g_variant_new with @ai takes it over.
GVariant* int_array(const std::vector<int>& ints) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("ai"));
  for (int value : ints) g_variant_builder_add(&builder, "i", value);
  return g_variant_builder_end(&builder);
}

void return_unknown_item(GDBusMethodInvocation* invocation, int id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "No menu item with id %d", id);
}

}  // namespace

// Takes its own reference to the connection, which emit uses for as long as the menu lives.
DbusMenu::DbusMenu(GDBusConnection* connection, std::vector<TrayMenuEntry> entries, ClickHandler clicked)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      entries_(std::move(entries)),
      clicked_(std::move(clicked)) {}

// The menu is put on the heap before registration, so the pointer given to GDBus as user data
// stays put when the unique_ptr is returned.
shell::Result<std::unique_ptr<DbusMenu>> DbusMenu::export_on(GDBusConnection* connection,
                                                             std::vector<TrayMenuEntry> entries,
                                                             ClickHandler clicked) {
  std::unique_ptr<DbusMenu> menu(new DbusMenu(connection, std::move(entries), std::move(clicked)));
  // Static, so the table handed to the registration outlives every menu.
  static const GDBusInterfaceVTable vtable{&DbusMenu::on_method_call, &DbusMenu::on_get_property,
                                           nullptr, {}};
  auto object = ExportedObject::create(connection, menu_path, introspection_xml, vtable, menu.get());
  // On failure the new menu is destroyed with nothing exported.
  if (!object) return std::unexpected(object.error());
  menu->object_ = std::move(*object);
  return menu;
}

void DbusMenu::set_checked(std::string_view id, bool checked) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    TrayMenuEntry& entry = entries_[i];
    // Other ids, and entries whose checked member tests false, are passed over; only the first
    // match is updated.
    if (entry.id != id || !entry.checked) continue;
    entry.checked = checked;
    // A new revision tells hosts that the layout they hold is stale.
    ++revision_;
    // Announced even when the mark did not change: some hosts flip the mark
    // on their own copy of the menu when it is clicked, and this puts it back.
    const std::string toggle_state[] = {"toggle-state"};
    // Item ids are positions counted from one, with id 0 for the root: the third entry is item 3.
    int item = int(i) + 1;
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    // Only the toggle-state property is sent, and no property is listed as removed.
    g_variant_builder_add(&updated, "(i@a{sv})", item, item_properties(entries_, item, toggle_state));
    emit("ItemsPropertiesUpdated",
         g_variant_new("(@a(ia{sv})@a(ias))", g_variant_builder_end(&updated),
                       g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)));
    // Parent 0 asks the host to fetch the whole menu again at the new revision.
    emit("LayoutUpdated", g_variant_new("(ui)", revision_, 0));
    return;
  }
}

// A null destination broadcasts the signal, and the emission consumes the floating parameters.
void DbusMenu::emit(const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(connection_.get(), nullptr, menu_path, interface_name, signal,
                                parameters, nullptr);
}

// Valid ids run from 0, the root, to the entry count: with four entries, 0 to 4.
bool DbusMenu::has_item(int id) const { return id >= 0 && std::size_t(id) <= entries_.size(); }

// Gives the entry's own id only for a clicked event on an enabled item that is not the root, and
// an empty string otherwise.
std::string DbusMenu::clicked_entry(int id, std::string_view event_id) const {
  if (event_id != "clicked" || id <= 0 || !has_item(id)) return {};
  const TrayMenuEntry& entry = entries_[std::size_t(id) - 1];
  return entry.enabled ? entry.id : std::string();
}

// Routes each call by method name; every branch answers the invocation exactly once.
void DbusMenu::on_method_call(GDBusConnection*, const char*, const char*, const char*,
                              const char* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, void* self) {
  auto* menu = static_cast<DbusMenu*>(self);
  std::string_view name(method);
  if (name == "GetLayout") {
    menu->get_layout(parameters, invocation);
  } else if (name == "GetGroupProperties") {
    menu->get_group_properties(parameters, invocation);
  } else if (name == "GetProperty") {
    menu->get_property(parameters, invocation);
  } else if (name == "Event") {
    menu->event(parameters, invocation);
  } else if (name == "EventGroup") {
    menu->event_group(parameters, invocation);
  } else if (name == "AboutToShow") {
    // The menu is complete before it is shown: nothing to refresh.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (name == "AboutToShowGroup") {
    menu->about_to_show_group(parameters, invocation);
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No method %s", method);
  }
}

// Fixed answers: protocol version 3, left-to-right text, normal status and no icon theme path; any
// other name is an error.
GVariant* DbusMenu::on_get_property(GDBusConnection*, const char*, const char*, const char*,
                                    const char* property, GError** error, void*) {
  std::string_view name(property);
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

void DbusMenu::get_layout(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  gint32 parent = 0;
  gint32 depth = 0;
  GVariant* names_variant = nullptr;
  // The @as form hands over a new reference, which names_owner releases on every return.
  g_variant_get(parameters, "(ii@as)", &parent, &depth, &names_variant);
  GVariantPtr names_owner(names_variant);
  std::vector<std::string> names = strings_of(names_variant);
  // Depth and property names go to layout_node, and a null result is answered as an unknown parent
  // item.
  GVariant* layout = layout_node(entries_, parent, depth, names);
  if (layout == nullptr) return return_unknown_item(invocation, parent);
  // The reply carries the current revision, the one set_checked announces in LayoutUpdated.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout));
}

void DbusMenu::get_group_properties(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  GVariant* ids_variant = nullptr;
  GVariant* names_variant = nullptr;
  g_variant_get(parameters, "(@ai@as)", &ids_variant, &names_variant);
  GVariantPtr ids_owner(ids_variant);
  GVariantPtr names_owner(names_variant);
  std::vector<int> ids = ints_of(ids_variant);
  std::vector<std::string> names = strings_of(names_variant);
  // No ids asks for every item.
  if (ids.empty()) {
    // Ids from 0 to the entry count, root included: three entries ask for 0, 1, 2 and 3.
    for (std::size_t i = 0; i <= entries_.size(); ++i) ids.push_back(int(i));
  }
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
  for (int id : ids) {
    // Ids that item_properties rejects are left out of the reply instead of failing the call.
    if (GVariant* properties = item_properties(entries_, id, names))
      g_variant_builder_add(&builder, "(i@a{sv})", id, properties);
  }
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&builder)));
}

void DbusMenu::get_property(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  gint32 id = 0;
  const char* name = nullptr;
  // name borrows from parameters, which stays alive for the whole call.
  g_variant_get(parameters, "(i&s)", &id, &name);
  const std::string filter[] = {name};
  // Filtered to the one property asked for and held in a GVariantPtr, so both error returns free
  // it.
  GVariantPtr properties = own_variant(item_properties(entries_, id, filter));
  if (!properties) return return_unknown_item(invocation, id);
  GVariantPtr value(g_variant_lookup_value(properties.get(), name, nullptr));
  // The item exists but has no value under that name.
  if (!value) {
    return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                 "Menu item %d has no property %s", id, name);
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
}

void DbusMenu::event(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const char* event_id = nullptr;
  GVariant* data = nullptr;
  guint32 timestamp = 0;
  // The v member comes back as a new reference, freed by data_owner; timestamp is read but not
  // used.
  g_variant_get(parameters, "(i&svu)", &id, &event_id, &data, &timestamp);
  GVariantPtr data_owner(data);
  // A known item with any other event, and a disabled item, still get a successful empty reply.
  if (!has_item(id)) return return_unknown_item(invocation, id);
  std::string chosen = clicked_entry(id, event_id);
  // The handler may destroy the tray and this menu with it: answer first and
  // touch no member afterwards.
  ClickHandler clicked = clicked_;
  // A null value answers with an empty tuple, since Event has no out arguments.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (!chosen.empty() && clicked) clicked(chosen);
}

void DbusMenu::event_group(GVariant* parameters, GDBusMethodInvocation* invocation) {
  std::vector<int> unknown;
  std::vector<std::string> chosen;
  GVariantIter* events = nullptr;
  // Collects every event before answering, then reports the chosen entries through the handler
  // copy in the order they arrived.
  g_variant_get(parameters, "(a(isvu))", &events);
  gint32 id = 0;
  const char* event_id = nullptr;
  GVariant* data = nullptr;
  guint32 timestamp = 0;
  // g_variant_iter_loop frees the previous data variant on each step, and the loop runs to the end
  // so the last one is freed too.
  while (g_variant_iter_loop(events, "(i&svu)", &id, &event_id, &data, &timestamp)) {
    if (!has_item(id)) {
      unknown.push_back(id);
    } else if (std::string entry = clicked_entry(id, event_id); !entry.empty()) {
      chosen.push_back(std::move(entry));
    }
  }
  // The iterator made by the a(isvu) read is owned here.
  g_variant_iter_free(events);
  ClickHandler clicked = clicked_;
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", int_array(unknown)));
  if (clicked) {
    // The loop touches only locals, so the handler may destroy the menu between clicks.
    for (const std::string& entry : chosen) clicked(entry);
  }
}

void DbusMenu::about_to_show_group(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  GVariant* ids_variant = nullptr;
  g_variant_get(parameters, "(@ai)", &ids_variant);
  GVariantPtr ids_owner(ids_variant);
  std::vector<int> unknown;
  for (int id : ints_of(ids_variant)) {
    if (!has_item(id)) unknown.push_back(id);
  }
  // No item is reported as needing an update, since the entries are complete before display, and
  // unknown ids are listed as errors.
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(@ai@ai)", int_array({}), int_array(unknown)));
}

}  // namespace mirvo::gtk::tray
