/*
 * Implements the tray's bus owners: each keeps a reference to the connection it registered on and
 * undoes the registration there in reset or its destructor. Moving an exported object, name or
 * watch hands the registration over and zeroes the source, so only one owner undoes it. The create
 * and request factories turn a GError into a shell::Error.
 */
#include "shell/gtk/tray/bus_handles.hpp"

#include <utility>

namespace mirvo::gtk::tray {
namespace {

// Takes ownership of the GError, which may be null, and prefixes its message with what failed.
shell::Error error_from(const char* what, GError* error) {
  GErrorPtr owned(error);
  return shell::Error{std::string(what) + ": " + (owned ? owned->message : "unknown error")};
}

// Reply codes of org.freedesktop.DBus.RequestName.
constexpr guint32 primary_owner = 1;
// Any other reply, such as 3 when another connection holds the name, makes request fail.
constexpr guint32 already_owner = 4;

}  // namespace

// ---- BusConnection ------------------------------------------------------------

BusConnection::~BusConnection() {
  // Only waits until the queued messages are written to the socket.
  if (connection_) g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
}

// ---- ExportedObject ----------------------------------------------------------

ExportedObject::ExportedObject(ExportedObject&& other) noexcept
    : connection_(std::move(other.connection_)), registration_(std::exchange(other.registration_, 0)) {}

// Releases this object's own registration before taking over the other's; a self-move leaves
// everything as it is.
ExportedObject& ExportedObject::operator=(ExportedObject&& other) noexcept {
  if (this != &other) {
    reset();
    connection_ = std::move(other.connection_);
    registration_ = std::exchange(other.registration_, 0);
  }
  return *this;
}

ExportedObject::~ExportedObject() { reset(); }

void ExportedObject::reset() {
  if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
  registration_ = 0;
  connection_.reset();
}

// Parses the XML, registers its first interface with handler as user data, and keeps a connection
// reference for the later unregistration.
shell::Result<ExportedObject> ExportedObject::create(GDBusConnection* connection, const char* path,
                                                     const char* introspection_xml,
                                                     const GDBusInterfaceVTable& vtable,
                                                     void* handler) {
  GError* error = nullptr;
  GDBusNodeInfoPtr node(g_dbus_node_info_new_for_xml(introspection_xml, &error));
  // The parse error becomes the result, and nothing is registered.
  if (!node) return std::unexpected(error_from("interface description", error));
  // The registration keeps its own reference to the interface info.
  unsigned id = g_dbus_connection_register_object(connection, path, node->interfaces[0], &vtable,
                                                  handler, nullptr, &error);
  if (id == 0) return std::unexpected(error_from(path, error));
  ExportedObject object;
  object.connection_ = retain(connection);
  object.registration_ = id;
  return object;
}

// ---- OwnedName ---------------------------------------------------------------

OwnedName::OwnedName(OwnedName&& other) noexcept
    : connection_(std::move(other.connection_)), name_(std::move(other.name_)) {
  // Cleared so that the moved-from owner's destructor sends no ReleaseName for a name it no longer
  // holds.
  other.name_.clear();
}

OwnedName& OwnedName::operator=(OwnedName&& other) noexcept {
  if (this != &other) {
    reset();
    connection_ = std::move(other.connection_);
    name_ = std::exchange(other.name_, {});
  }
  return *this;
}

OwnedName::~OwnedName() { reset(); }

void OwnedName::reset() {
  // A default or moved-from owner has no name and sends nothing.
  if (connection_ && !name_.empty()) {
    // Sent without waiting for the answer: the bus drops the name in any case
    // when the process ends, and a destructor should not block on the bus.
    g_dbus_connection_call(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
  connection_.reset();
  name_.clear();
}

shell::Result<OwnedName> OwnedName::request(GDBusConnection* connection, std::string name) {
  GError* error = nullptr;
  // Synchronous and with DO_NOT_QUEUE, so a name held elsewhere is refused at once instead of
  // being queued for later.
  GVariantPtr reply(g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
  if (!reply) return std::unexpected(error_from(name.c_str(), error));
  guint32 code = 0;
  g_variant_get(reply.get(), "(u)", &code);
  // 4 means this connection already owned the name, which is accepted like a new ownership.
  if (code != primary_owner && code != already_owner)
    return std::unexpected(shell::Error{name + " is owned by another connection"});
  OwnedName owned;
  owned.connection_ = retain(connection);
  owned.name_ = std::move(name);
  return owned;
}

// ---- NameWatch ---------------------------------------------------------------

NameWatch::NameWatch(NameWatch&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

NameWatch& NameWatch::operator=(NameWatch&& other) noexcept {
  if (this != &other) {
    // The replaced watch is removed before the other's id is taken over.
    if (id_ != 0) g_bus_unwatch_name(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

NameWatch::~NameWatch() {
  if (id_ != 0) g_bus_unwatch_name(id_);
}

}  // namespace mirvo::gtk::tray
